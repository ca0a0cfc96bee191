/*
 * Keeps a date and time as signed seconds from 1899-12-30 00:00:00 plus a valid flag. Parts become
 * seconds through a day count from 1970-01-01, shifted by kZeroDay. Seconds become parts by
 * floor-dividing into whole days and the second within the day, then turning the days back into a
 * date. FromParts and operator+ keep every valid value within years 100..9999. Any invalid input
 * gives Invalid(), whose parts read -1.
 */
#include "widgets/DateTime.h"

namespace korva {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr int kFirstYear = 100;
constexpr int kLastYear = 9999;

// Days from 1970-01-01 in the proleptic Gregorian calendar (H. Hinnant's algorithm).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    // Years are counted from March, so the leap day falls last: January and February belong to the
    // year before, e.g. 2000-02-29 is counted in 1999.
    y -= m <= 2;
    // Floor division into 400-year cycles, so negative years land in the right cycle.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Day of the March-based year, e.g. 1 March gives (0+2)/5+0 = 0, and 1 January gives
    // (153*10+2)/5 = 306.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Civil {
    int year;
    int month;
    int day;
};

Civil CivilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp 0 is March and mp 10 and 11 are January and February, which the next line moves into the
    // following calendar year.
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {static_cast<int>(yoe + era * 400 + (m <= 2)), m, d};
}

// The zero value, 1899-12-30, in days from 1970-01-01.
const std::int64_t kZeroDay = DaysFromCivil(1899, 12, 30);
// The first second of 100-01-01, negative because it lies before the zero value; kMaxSeconds is
// the last second of 9999-12-31.
const std::int64_t kMinSeconds = (DaysFromCivil(kFirstYear, 1, 1) - kZeroDay) * kSecondsPerDay;
const std::int64_t kMaxSeconds =
    (DaysFromCivil(kLastYear, 12, 31) - kZeroDay) * kSecondsPerDay + kSecondsPerDay - 1;

int DaysIn(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // 1900 is not a leap year and 2000 is one.
    return month == 2 && leap ? 29 : kDays[month - 1];
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    // Rounds towards minus infinity: FloorDiv(-1, 86400) is -1, so one second before the zero
    // value is day -1 at 23:59:59, not day 0 at a negative hour.
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

}  // namespace

bool IsValidDate(int year, int month, int day) {
    return year >= kFirstYear && year <= kLastYear && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysIn(year, month);
}

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second) {
    if (!IsValidDate(year, month, day) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59)
        return Invalid();
    DateTime value;
    // E.g. 1899-12-31 01:00:00 gives 1*86400 + 3600 = 90000.
    value.seconds_ = (DaysFromCivil(year, month, day) - kZeroDay) * kSecondsPerDay + hour * 3600 +
                     minute * 60 + second;
    return value;
}

DateTime DateTime::Invalid() {
    DateTime value;
    value.valid_ = false;
    return value;
}

DateTime DateTime::FromLocalTime(const LocalTime& time) {
    return FromParts(time.year, time.month, time.day, time.hour, time.minute, time.second);
}

int DateTime::Year() const {
    return valid_ ? CivilFromDays(FloorDiv(seconds_, kSecondsPerDay) + kZeroDay).year : -1;
}

int DateTime::Month() const {
    return valid_ ? CivilFromDays(FloorDiv(seconds_, kSecondsPerDay) + kZeroDay).month : -1;
}

int DateTime::Day() const {
    return valid_ ? CivilFromDays(FloorDiv(seconds_, kSecondsPerDay) + kZeroDay).day : -1;
}

int DateTime::Hour() const {
    if (!valid_) return -1;
    return static_cast<int>((seconds_ - FloorDiv(seconds_, kSecondsPerDay) * kSecondsPerDay) /
                            3600);
}

int DateTime::Minute() const {
    if (!valid_) return -1;
    // Whole days are whole hours, so the remainder after whole hours is the second within the hour
    // even before the zero value.
    return static_cast<int>((seconds_ - FloorDiv(seconds_, 3600) * 3600) / 60);
}

int DateTime::Second() const {
    if (!valid_) return -1;
    return static_cast<int>(seconds_ - FloorDiv(seconds_, 60) * 60);
}

int DateTime::DayOfWeek() const {
    if (!valid_) return -1;
    // 1970-01-01 was a Thursday (5 in this numbering).
    const std::int64_t days = FloorDiv(seconds_, kSecondsPerDay) + kZeroDay;
    // C++ % can be negative for days before 1970, so 7 is added first; 4 shifts day 0 (Thursday)
    // to 4, giving 5. Day -1 gives (-1+11)%7+1 = 4, Wednesday.
    return static_cast<int>((days % 7 + 7 + 4) % 7) + 1;
}

DateTime DateTime::WithTimeOf(const DateTime& time) const {
    return WithTimeOfDay(time.Hour(), time.Minute(), time.Second());
}

DateTime DateTime::WithTimeOfDay(int hour, int minute, int second) const {
    // An invalid value passes -1 parts, which FromParts rejects.
    return FromParts(Year(), Month(), Day(), hour, minute, second);
}

DateTime DateTime::operator+(const DateTimeSpan& span) const {
    if (!valid_ || !span.valid) return Invalid();
    // Spans come from clock differences; anything that leaves the calendar is invalid.
    if (span.seconds > kMaxSeconds - kMinSeconds || span.seconds < kMinSeconds - kMaxSeconds)
        return Invalid();
    const std::int64_t sum = seconds_ + span.seconds;
    if (sum < kMinSeconds || sum > kMaxSeconds) return Invalid();
    DateTime value;
    value.seconds_ = sum;
    return value;
}

DateTimeSpan DateTime::operator-(const DateTime& other) const {
    // Two valid values differ by less than the calendar's length, so this difference cannot
    // overflow.
    if (!valid_ || !other.valid_) return DateTimeSpan{0, false};
    return DateTimeSpan{seconds_ - other.seconds_, true};
}

}  // namespace korva
