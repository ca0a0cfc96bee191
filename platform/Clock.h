#pragma once
// The PC's local clock, behind one function that tests can replace.

#include <functional>

namespace korva {

struct LocalTime {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
};

LocalTime LocalNow();

// Replaces the clock (an empty function restores the real one).
void SetLocalClock(std::function<LocalTime()> clock);

}  // namespace korva
