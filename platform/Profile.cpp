/*
 * Reads and writes the user's INI settings under a fixed organisation and application name: the
 * port name in group Settings, the heads in group Heads. Each call opens its own QSettings, so
 * nothing is cached between calls, and a write reaches the file when that object is destroyed.
 */
#include "platform/Profile.h"

#include <QSettings>

namespace korva {
namespace {
QString Organisation() {
    return QStringLiteral("Lumivex");
}
QString Application() {
    return QStringLiteral("KORVA Control Deluxe");
}
QString Group() {
    return QStringLiteral("Settings");
}
QString PortKey() {
    return QStringLiteral("COM-Port");
}
}  // namespace

QString ReadPortName() {
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, Organisation(), Application());
    settings.beginGroup(Group());
    const QVariant value = settings.value(PortKey());
    // A missing key, or a stored value that cannot become text, yields an empty name.
    return value.canConvert<QString>() ? value.toString() : QString();
}

void WritePortName(const QString& name) {
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, Organisation(), Application());
    settings.beginGroup(Group());
    settings.setValue(PortKey(), name);
}

QList<StoredHead> ReadHeads() {
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, Organisation(), Application());
    settings.beginGroup(QStringLiteral("Heads"));
    QList<StoredHead> heads;
    for (const QString& name : settings.childKeys()) {
        const QString link = settings.value(name).toString();
        // Entries with an empty name or link are dropped rather than returned.
        if (!name.isEmpty() && !link.isEmpty()) heads.push_back({name, link});
    }
    return heads;
}

void WriteHeads(const QList<StoredHead>& heads) {
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, Organisation(), Application());
    settings.beginGroup(QStringLiteral("Heads"));
    // An empty key removes every key of the current group, so heads no longer listed disappear.
    settings.remove(QString());
    for (const StoredHead& head : heads) settings.setValue(head.name, head.link);
}

}  // namespace korva
