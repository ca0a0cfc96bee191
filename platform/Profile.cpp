#include "platform/Profile.h"

#include <QSettings>

namespace korva {
namespace {
constexpr auto kOrganisation = "Lumivex";
constexpr auto kApplication = "KORVA Control Deluxe";
constexpr auto kGroup = "Settings";
constexpr auto kPortKey = "COM-Port";
}  // namespace

QString ReadPortName() {
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, kOrganisation, kApplication);
    settings.beginGroup(kGroup);
    const QVariant value = settings.value(kPortKey);
    return value.canConvert<QString>() ? value.toString() : QString();
}

void WritePortName(const QString& name) {
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, kOrganisation, kApplication);
    settings.beginGroup(kGroup);
    settings.setValue(kPortKey, name);
}

}  // namespace korva
