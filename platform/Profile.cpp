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
    return value.canConvert<QString>() ? value.toString() : QString();
}

void WritePortName(const QString& name) {
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, Organisation(), Application());
    settings.beginGroup(Group());
    settings.setValue(PortKey(), name);
}

}  // namespace korva
