#pragma once
// One thing that happened to an alarm, as every party that passes alarms on sees it: the
// Alarms window, desktop notifications, the alarm command, the audit trail and a broker.

#include <chrono>
#include <string>

namespace korva {

enum class AlarmChange { Raised, Cleared, Acknowledged };

struct AlarmEvent {
    AlarmChange change = AlarmChange::Raised;
    std::string head;  // the head's name
    std::string text;  // the alarm in words: "Diode: no current", "Laser not responding!"
    // Faults and a head that does not answer are critical; a limit passed is not.
    bool critical = false;
    std::chrono::system_clock::time_point time;  // when it changed
};

inline const char* ChangeWord(AlarmChange change) {
    switch (change) {
        case AlarmChange::Raised:
            return "raised";
        case AlarmChange::Cleared:
            return "cleared";
        case AlarmChange::Acknowledged:
            return "acknowledged";
    }
    return "";
}

}  // namespace korva
