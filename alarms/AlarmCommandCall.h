#pragma once
// What the alarm command is given for an alarm that was raised or cleared: four arguments
// (raised|cleared, the head, the text, the ISO 8601 time) and the same in four environment
// variables. The program is started directly with them, never by a shell, so nothing a head
// sends can become a command. Acknowledgements run no command.

#include <string>
#include <utility>
#include <vector>

#include "alarms/AlarmEvent.h"

namespace korva {

struct AlarmCommandCall {
    std::vector<std::string> arguments;
    std::vector<std::pair<std::string, std::string>> environment;
};

// Nothing (empty arguments) for an acknowledgement. `utcOffsetSeconds` is the local offset at
// the alarm's time; the time is written as "2026-01-31T14:22:07.123+01:00".
AlarmCommandCall CommandCallFor(const AlarmEvent& event, int utcOffsetSeconds);

// Milliseconds since 1970-01-01 UTC.
long long UtcMilliseconds(const AlarmEvent& event);

}  // namespace korva
