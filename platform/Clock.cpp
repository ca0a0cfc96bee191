/*
 * Gives the local wall-clock time, or the result of the function SetLocalClock installed; both
 * share one function-local static, and an empty function brings back the real clock.
 */
#include "platform/Clock.h"

#include <ctime>

namespace korva {
namespace {
std::function<LocalTime()>& ClockOverride() {
    static std::function<LocalTime()> clock;
    return clock;
}
}  // namespace

LocalTime LocalNow() {
    if (ClockOverride()) return ClockOverride()();
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                     tm.tm_hour,        tm.tm_min,     tm.tm_sec};
}

void SetLocalClock(std::function<LocalTime()> clock) {
    ClockOverride() = std::move(clock);
}

}  // namespace korva
