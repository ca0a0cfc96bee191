// The one stored setting as the real settings file holds it, and where the manual page tells the
// user to find it: in a config folder of the test's own, never the user's.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "platform/Profile.h"

namespace korva {
namespace {

// The FILES entry of the manual page that begins with `folder`, or an empty text.
QString ManPageFile(const QString& folder) {
    QFile page(QStringLiteral(KORVA_CONTROL_MAN_PAGE));
    if (!page.open(QIODevice::ReadOnly | QIODevice::Text)) return QString();
    const QString entry = QStringLiteral(".I ") + folder;
    for (const QByteArray& line : page.readAll().split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (text.startsWith(entry + QLatin1Char('/'))) return text.mid(3);
    }
    return QString();
}

TEST(ProfileTest, ThePortGoesToTheFileTheManualPageNames) {
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    // Qt takes the folder once, when the program first opens its settings; no other test in
    // this program opens any.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    WritePortName(QStringLiteral("/dev/ttyUSB7"));
    EXPECT_EQ(ReadPortName(), QStringLiteral("/dev/ttyUSB7"));

    QStringList written;
    QDirIterator files(config.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) written << files.next().mid(config.path().size());
    ASSERT_EQ(written.size(), 1) << written.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(ManPageFile(QStringLiteral("$XDG_CONFIG_HOME")).toStdString(),
              "$XDG_CONFIG_HOME" + written[0].toStdString());

    QFile file(config.path() + written[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains(QStringLiteral("[Settings]")));
    EXPECT_TRUE(lines.contains(QStringLiteral("COM-Port=/dev/ttyUSB7")));
}

}  // namespace
}  // namespace korva
