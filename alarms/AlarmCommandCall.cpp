/*
 * Turns a raised or cleared alarm event into the command's four arguments and four environment
 * variables. Both sets are built from one formatted time, so they always agree.
 */
#include "alarms/AlarmCommandCall.h"

#include <chrono>

#include "trends/TrendTime.h"

namespace korva {

long long UtcMilliseconds(const AlarmEvent& event) {
    // duration_cast truncates toward zero, so any sub-millisecond part is dropped.
    return std::chrono::duration_cast<std::chrono::milliseconds>(event.time.time_since_epoch())
        .count();
}

AlarmCommandCall CommandCallFor(const AlarmEvent& event, int utcOffsetSeconds) {
    AlarmCommandCall call;
    // An acknowledgement yields empty arguments and environment.
    if (event.change == AlarmChange::Acknowledged) return call;
    const std::string time = FormatIsoTime(UtcMilliseconds(event), utcOffsetSeconds);
    call.arguments = {ChangeWord(event.change), event.head, event.text, time};
    call.environment = {{"KORVA_ALARM_EVENT", ChangeWord(event.change)},
                        {"KORVA_ALARM_HEAD", event.head},
                        {"KORVA_ALARM_TEXT", event.text},
                        {"KORVA_ALARM_TIME", time}};
    return call;
}

}  // namespace korva
