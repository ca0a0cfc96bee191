#pragma once
// A calendar date with a time of day to the second, and a validity state, for the head's clock
// and the controls that pick it. An impossible combination of parts gives an invalid value, and
// invalid values stay invalid through arithmetic. Years 100 to 9999, as the head's dialogs accept.

#include <cstdint>

#include "platform/Clock.h"

namespace korva {

// A length of time in whole seconds; invalid when taken from an invalid value.
struct DateTimeSpan {
    std::int64_t seconds = 0;
    bool valid = true;
};

class DateTime {
public:
    // The zero value: 30 December 1899, 00:00:00 (valid).
    DateTime() = default;

    // Invalid when the parts do not name a real date and time of day.
    static DateTime FromParts(int year, int month, int day, int hour, int minute, int second);
    static DateTime Invalid();
    static DateTime FromLocalTime(const LocalTime& time);
    // The PC's local date and time (through the injectable clock).
    static DateTime PcNow() { return FromLocalTime(LocalNow()); }

    bool IsValid() const { return valid_; }
    // Each part is -1 for an invalid value.
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    // 1 = Sunday, 2 = Monday, … 7 = Saturday; -1 when invalid.
    int DayOfWeek() const;

    // This value's date with the time of day of `time` (invalid if either is).
    DateTime WithTimeOf(const DateTime& time) const;
    DateTime WithTimeOfDay(int hour, int minute, int second) const;

    DateTime operator+(const DateTimeSpan& span) const;
    DateTimeSpan operator-(const DateTime& other) const;
    bool operator==(const DateTime& other) const {
        return valid_ == other.valid_ && (!valid_ || seconds_ == other.seconds_);
    }
    bool operator!=(const DateTime& other) const { return !(*this == other); }

private:
    std::int64_t seconds_ = 0;  // since the zero value
    bool valid_ = true;
};

bool IsValidDate(int year, int month, int day);

}  // namespace korva
