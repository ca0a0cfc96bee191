#pragma once
// The trends' clock and their times as text. Entries carry UTC milliseconds; what a person reads
// (the record file, the axis, the cursor) is local time, with the offset that held at that
// moment. Both the clock and the local offset can be replaced, so tests never read the PC's.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace korva {

struct TrendClock {
    std::function<std::int64_t()> now;           // milliseconds since 1970-01-01 00:00 UTC
    std::function<int(std::int64_t)> utcOffset;  // seconds east of UTC at a moment, local time

    // The PC's clock and time zone.
    static TrendClock System();
};

// "2024-05-03T14:22:07.123+02:00": ISO 8601 local time with its offset.
std::string FormatIsoTime(std::int64_t utcMs, int utcOffsetSeconds);
// Reads FormatIsoTime's text (also with "Z", and without the milliseconds) back to UTC
// milliseconds; nothing for any other text.
std::optional<std::int64_t> ParseIsoTime(const std::string& text);

// Local wall-clock parts of a moment.
struct WallTime {
    int year, month, day, hour, minute, second, millisecond;
};
WallTime ToWallTime(std::int64_t utcMs, int utcOffsetSeconds);

// "14:22:07" and "14:22".
std::string FormatClockTime(std::int64_t utcMs, int utcOffsetSeconds, bool withSeconds);

}  // namespace korva
