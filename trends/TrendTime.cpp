/*
 * Converts between UTC milliseconds and local calendar time, and formats and parses the ISO 8601
 * and clock texts. Dates come from day numbers, and day numbers from dates, by integer calendar
 * arithmetic, so only TrendClock::System reads the PC's clock and time zone. ToWallTime is the
 * common step that FormatIsoTime and FormatClockTime build on. ParseIsoTime reverses FormatIsoTime
 * through DaysFromCivil.
 */
#include "trends/TrendTime.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "link/Numbers.h"

namespace korva {
namespace {

constexpr std::int64_t kMsPerDay = 86400000;

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian calendar).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    // The year is counted from March, so the leap day falls last and the month lengths follow a
    // fixed pattern. An era is a 400-year cycle of 146097 days, floored for negative years. Traced
    // for 1970-01-01: y = 1969, era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 -
    // 719468 = 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy =
        (153 * static_cast<unsigned>(m > 2 ? m - 3 : m + 9) + 2) / 5 + static_cast<unsigned>(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    // The inverse steps: shift to the March-based count, split into 400-year eras, then recover
    // the year of the era, the day of the year and the month. A shifted month index of 10 or 11 is
    // January or February of the following year, hence + (m <= 2) on the year.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    // Rounds toward negative infinity, unlike /. FloorDiv(-1, 1000) is -1, so a moment just before
    // 1970 lands in the previous second or day and the remainder stays non-negative.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// `count` digits of `text` from `at`, exactly; -1 when any of them is no digit.
int Digits(const std::string& text, std::size_t at, std::size_t count) {
    if (at + count > text.size()) return -1;
    const DigitRun run = ReadLeadingDigits(text.substr(at, count));
    return run.digits == count ? static_cast<int>(run.value) : -1;
}

}  // namespace

TrendClock TrendClock::System() {
    return {[] {
                return static_cast<std::int64_t>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count());
            },
            [](std::int64_t utcMs) {
                const auto seconds = static_cast<std::time_t>(FloorDiv(utcMs, 1000));
                std::tm local{};
                // tm_gmtoff is the offset in seconds east of UTC at that moment. When localtime_r
                // fails, the offset is taken as 0.
                if (localtime_r(&seconds, &local) == nullptr) return 0;
                return static_cast<int>(local.tm_gmtoff);
            }};
}

WallTime ToWallTime(std::int64_t utcMs, int utcOffsetSeconds) {
    const std::int64_t local = utcMs + static_cast<std::int64_t>(utcOffsetSeconds) * 1000;
    // For example, utcMs 0 with offset 7200 gives local 7,200,000 ms, which is day 0 (1970-01-01)
    // and hour 2. Flooring keeps ms within one day for times before 1970.
    const std::int64_t days = FloorDiv(local, kMsPerDay);
    const std::int64_t ms = local - days * kMsPerDay;
    WallTime wall{};
    CivilFromDays(days, wall.year, wall.month, wall.day);
    wall.hour = static_cast<int>(ms / 3600000);
    wall.minute = static_cast<int>(ms / 60000 % 60);
    wall.second = static_cast<int>(ms / 1000 % 60);
    wall.millisecond = static_cast<int>(ms % 1000);
    return wall;
}

std::string FormatIsoTime(std::int64_t utcMs, int utcOffsetSeconds) {
    const WallTime w = ToWallTime(utcMs, utcOffsetSeconds);
    const int offsetMinutes = (utcOffsetSeconds < 0 ? -utcOffsetSeconds : utcOffsetSeconds) / 60;
    const char sign = utcOffsetSeconds < 0 ? '-' : '+';
    // The fixed template holds only four-digit years and two-digit offset hours; anything else
    // goes through snprintf.
    if (w.year < 0 || w.year > 9999 || offsetMinutes / 60 > 99) {
        char text[64];
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02d:%02d", w.year,
                      w.month, w.day, w.hour, w.minute, w.second, w.millisecond, sign,
                      offsetMinutes / 60, offsetMinutes % 60);
        return text;
    }
    // Written digit by digit: every audit line, trend row and broker message has one, and
    // snprintf costs more than the rest of a broker message together.
    std::string text = "0000-00-00T00:00:00.000+00:00";
    // Writes the last `width` digits of value from right to left over the template's zeros. The
    // checks above keep every value here non-negative and within its width.
    const auto put = [&text](std::size_t at, int value, std::size_t width) {
        for (std::size_t i = width; i-- > 0; value /= 10)
            text[at + i] = static_cast<char>('0' + value % 10);
    };
    put(0, w.year, 4);
    put(5, w.month, 2);
    put(8, w.day, 2);
    put(11, w.hour, 2);
    put(14, w.minute, 2);
    put(17, w.second, 2);
    put(20, w.millisecond, 3);
    text[23] = sign;
    put(24, offsetMinutes / 60, 2);
    put(27, offsetMinutes % 60, 2);
    return text;
}

std::optional<std::int64_t> ParseIsoTime(const std::string& text) {
    // yyyy-mm-ddThh:mm:ss[.mmm](Z|+hh:mm|-hh:mm)
    const int year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
    const int hour = Digits(text, 11, 2), minute = Digits(text, 14, 2),
              second = Digits(text, 17, 2);
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59 || text[4] != '-' ||
        text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    std::size_t at = 19;
    int ms = 0;
    if (at < text.size() && text[at] == '.') {
        ms = Digits(text, at + 1, 3);
        if (ms < 0) return std::nullopt;
        at += 4;
    }
    int offsetMinutes = 0;
    if (at + 1 == text.size() && text[at] == 'Z') {
        at += 1;
    } else if (at + 6 == text.size() && (text[at] == '+' || text[at] == '-') &&
               text[at + 3] == ':') {
        const int oh = Digits(text, at + 1, 2), om = Digits(text, at + 4, 2);
        if (oh < 0 || oh > 23 || om < 0 || om > 59) return std::nullopt;
        // For example, "+02:00" gives 120 minutes, so 7,200,000 ms are subtracted below to turn
        // local time back into UTC.
        offsetMinutes = (text[at] == '-' ? -1 : 1) * (oh * 60 + om);
        at += 6;
    }
    // Anything left after the seconds, the milliseconds and the offset makes the text unreadable.
    if (at != text.size()) return std::nullopt;
    const std::int64_t local = DaysFromCivil(year, month, day) * kMsPerDay +
                               ((hour * 60 + minute) * 60 + second) * std::int64_t{1000} + ms;
    return local - static_cast<std::int64_t>(offsetMinutes) * 60000;
}

std::string FormatClockTime(std::int64_t utcMs, int utcOffsetSeconds, bool withSeconds) {
    const WallTime w = ToWallTime(utcMs, utcOffsetSeconds);
    char text[16];
    if (withSeconds)
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", w.hour, w.minute, w.second);
    else
        std::snprintf(text, sizeof text, "%02d:%02d", w.hour, w.minute);
    return text;
}

}  // namespace korva
