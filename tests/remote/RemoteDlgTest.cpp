// The Remote dialog on the offscreen platform: its fields, defaults and names for assistive
// technology, and the addresses it remembers only when the operator connects.

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/RemoteDlg.h"
#include "tests/support/QtWait.h"
#include "tests/support/TabWalk.h"

namespace korva {
namespace {

// Each test gets a fresh temporary directory for user-scope INI settings, so every test starts
// with no remembered addresses and one test's Connect can't leak into another.
class RemoteDialog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // This runs in SetUp, before any dialog exists, so the dialog's first read of settings
        // already goes to the temporary directory.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.path());
    }
    // Runs AskAddresses while `operate` works the dialog once it is shown.
    template <typename Operate>
    bool Ask(QString& remote, QString& client, Operate operate) {
        // AskAddresses runs a modal event loop and returns only once the dialog closes, so the
        // operating code is queued on a zero timer that fires inside that loop.
        QTimer::singleShot(0, [&] {
            // The timer can fire before the modal dialog is active, so this polls until the active
            // modal widget is a CRemoteDlg.
            testing::Eventually(
                [] { return qobject_cast<CRemoteDlg*>(QApplication::activeModalWidget()); });
            auto* dialog = qobject_cast<CRemoteDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            // Both callers end by closing the dialog, with Return or Escape, which lets
            // AskAddresses return.
            operate(*dialog);
        });
        // The result is true for Connect and false for a cancel; the test below checks that a
        // cancel leaves both strings as they were.
        return CRemoteDlg::AskAddresses(nullptr, remote, client);
    }
    QTemporaryDir dir_;
};

TEST_F(RemoteDialog, ShowsTwoNamedFieldsWithTheLoopbackAddress) {
    CRemoteDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Remote"));
    EXPECT_EQ(dialog.objectName(), QStringLiteral("remote"));
    const struct {
        QLineEdit* field;
        const char* id;
        const char* title;
    } fields[] = {{dialog.RemoteField(), "remote.remoteIp", "Remote IP"},
                  {dialog.ClientField(), "remote.clientIp", "Client IP"}};
    for (const auto& f : fields) {
        EXPECT_EQ(f.field->objectName(), QLatin1String(f.id));
        EXPECT_EQ(f.field->text(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(f.field->accessibleName(), QLatin1String(f.title));
        // The field's direct parent must be the group box, and its title must match the accessible
        // name.
        auto* group = qobject_cast<QGroupBox*>(f.field->parentWidget());
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->title(), QLatin1String(f.title));
    }
    EXPECT_EQ(dialog.ConnectButton()->text(), QStringLiteral("Connect"));
    EXPECT_EQ(dialog.ConnectButton()->objectName(), QStringLiteral("remote.connect"));
    EXPECT_TRUE(dialog.ConnectButton()->isDefault());
}

TEST_F(RemoteDialog, ConnectHandsBackAndRemembersTheTypedAddresses) {
    QString remote;
    QString client;
    ASSERT_TRUE(Ask(remote, client, [](CRemoteDlg& dialog) {
        dialog.RemoteField()->clear();
        // The spaces around the name are typed on purpose; the address handed back is expected
        // without them.
        QTest::keyClicks(dialog.RemoteField(), QStringLiteral(" relay.example "));
        dialog.ClientField()->clear();
        QTest::keyClicks(dialog.ClientField(), QStringLiteral("10.0.0.7"));
        // Return in a line edit clicks the dialog's default button.
        QTest::keyClick(dialog.ClientField(), Qt::Key_Return);  // the default button: Connect
    }));
    EXPECT_EQ(remote, QStringLiteral("relay.example"));
    EXPECT_EQ(client, QStringLiteral("10.0.0.7"));

    // Next time the dialog opens with them; Escape cancels and changes nothing.
    QString shownRemote;
    QString shownClient;
    // The same string stands for both addresses, so one check shows a cancel wrote to neither.
    QString unchanged = QStringLiteral("untouched");
    EXPECT_FALSE(Ask(unchanged, unchanged, [&](CRemoteDlg& dialog) {
        shownRemote = dialog.RemoteField()->text();
        shownClient = dialog.ClientField()->text();
        dialog.RemoteField()->setText(QStringLiteral("10.1.1.1"));
        QTest::keyClick(&dialog, Qt::Key_Escape);
    }));
    EXPECT_EQ(shownRemote, QStringLiteral("relay.example"));
    EXPECT_EQ(shownClient, QStringLiteral("10.0.0.7"));
    EXPECT_EQ(unchanged, QStringLiteral("untouched"));
    ReadRemoteAddresses(remote, client);
    EXPECT_EQ(remote, QStringLiteral("relay.example"));
}

// Tab goes Remote IP, Client IP, Connect; the fields take typing and Space on Connect, the
// dialog's default button, connects.
TEST_F(RemoteDialog, TabReachesBothFieldsAndConnectAndTheKeysWorkThem) {
    CRemoteDlg dialog;
    const auto type = [](const char* text) {
        return [=] {
            auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_NE(field, nullptr);
            field->selectAll();
            QTest::keyClicks(field, QString::fromLatin1(text));
            EXPECT_EQ(field->text(), QString::fromLatin1(text));
        };
    };
    const struct {
        const char* stop;
        std::function<void()> work;
    } rows[] = {
        {"remote.remoteIp", type("relay.example")},
        {"remote.clientIp", type("10.0.0.7")},
        {"remote.connect", [&] { EXPECT_TRUE(dialog.ConnectButton()->isDefault()); }},
    };
    // The rows give the tab stops in their expected order, each with the work done when focus
    // reaches it.
    testing::KeyboardRun(dialog.RemoteField(), rows, [](const auto& row) { row.work(); });
    ASSERT_TRUE(testing::FocusByTab(dialog.ConnectButton()));
    // Space on the focused Connect button clicks it, which accepts the dialog.
    testing::PressKey(Qt::Key_Space);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.RemoteAddress(), QStringLiteral("relay.example"));
}

}  // namespace
}  // namespace korva
