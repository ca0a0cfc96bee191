/*
 * Keeps each head's alarm temperature limits and the alarm command in the user's INI settings.
 * Every read or write opens a fresh QSettings through Settings() and, for limits, enters the
 * "Alarm limits" group and then a subgroup named after the head, so two heads never share keys.
 * Reads fall back field by field to the AlarmLimits defaults, and writes store each limit as text
 * formatted by LimitNumber.
 */
#include "alarms/AlarmSettings.h"

#include <QSettings>

#include "platform/DeviceText.h"

namespace korva {
namespace {
QSettings Settings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Lumivex"),
                     QStringLiteral("KORVA Control Deluxe"));
}
// A stored value that is no number in a sensible range keeps the default.
float Read(QSettings& settings, const QString& key, float fallback) {
    bool ok = false;
    const double value = settings.value(key).toString().toDouble(&ok);
    // The range is open at both ends. For example, "85" gives 85.0f, while "abc", "-50" or "250"
    // each return the fallback.
    return ok && value > -50.0 && value < 200.0 ? static_cast<float>(value) : fallback;
}
}  // namespace

AlarmLimits ReadAlarmLimits(const std::string& head) {
    QSettings settings = Settings();
    settings.beginGroup(QStringLiteral("Alarm limits"));
    // The nested groups make keys such as "Alarm limits/<head>/Diode", with the head's name first
    // converted from device text.
    settings.beginGroup(FromDeviceText(head));
    // A default-constructed AlarmLimits supplies the per-field fallbacks, so a head that has no
    // stored group reads as the defaults.
    AlarmLimits limits;
    limits.diode = Read(settings, QStringLiteral("Diode"), limits.diode);
    limits.heatSink = Read(settings, QStringLiteral("HeatSink"), limits.heatSink);
    limits.nlo = Read(settings, QStringLiteral("NLO"), limits.nlo);
    return limits;
}

void WriteAlarmLimits(const std::string& head, const AlarmLimits& limits) {
    QSettings settings = Settings();
    settings.beginGroup(QStringLiteral("Alarm limits"));
    settings.beginGroup(FromDeviceText(head));
    // Each limit is written as text rather than as a float setting, which keeps the INI value in
    // the form Read parses.
    const auto number = [](float value) { return QString::fromStdString(LimitNumber(value)); };
    settings.setValue(QStringLiteral("Diode"), number(limits.diode));
    settings.setValue(QStringLiteral("HeatSink"), number(limits.heatSink));
    settings.setValue(QStringLiteral("NLO"), number(limits.nlo));
}

QString ReadAlarmCommand() {
    QSettings settings = Settings();
    // A missing key yields an empty QString, which the header treats as "no command".
    return settings.value(QStringLiteral("Alarms/Command")).toString();
}

void WriteAlarmCommand(const QString& program) {
    QSettings settings = Settings();
    settings.setValue(QStringLiteral("Alarms/Command"), program);
}

}  // namespace korva
