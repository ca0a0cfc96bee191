#pragma once
// The alarms' settings, beside the panel's others: each head's temperature limits (group
// "Alarm limits", a subgroup per head's name with Diode, HeatSink and NLO in °C) and the alarm
// command (group "Alarms", key "Command"). A head without stored limits has the defaults.

#include <QString>
#include <string>

#include "alarms/AlarmRules.h"

namespace korva {

AlarmLimits ReadAlarmLimits(const std::string& head);
void WriteAlarmLimits(const std::string& head, const AlarmLimits& limits);

// The program the alarms run, or empty for none.
QString ReadAlarmCommand();
void WriteAlarmCommand(const QString& program);

}  // namespace korva
