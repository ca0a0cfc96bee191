/*
 * Converts between calendar dates with times and a signed count of seconds from 1970-01-01 00:00,
 * using floor division throughout so that moments before 1970 map correctly. Days are counted in
 * 400-year eras of 146097 days, with years starting in March so that the leap day falls at a
 * year's end.
 */
#include "tools/headsim/CivilTime.h"

namespace korva::headsim {

namespace {

long long FloorDiv(long long a, long long b) {
    long long q = a / b;
    // C++ division rounds toward zero, so it is stepped down when the signs differ: FloorDiv(-1,
    // 86400) is -1, not 0.
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

// Howard Hinnant's days_from_civil: exact for the proleptic Gregorian calendar.
long long DaysFromCivil(int year, int month, int day) {
    long long y = year - (month <= 2 ? 1 : 0);
    long long era = FloorDiv(y, 400);
    long long yoe = y - era * 400;
    long long mp = (month + 9) % 12;
    long long doy = (153 * mp + 2) / 5 + day - 1;
    long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Traced for 1970-01-01: y 1969, era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080
    // = 719468, so the result is 0.
    return era * 146097 + doe - 719468;
}

bool IsValidDate(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int limit = kDays[month - 1];
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month == 2 && leap) limit = 29;
    return day <= limit;
}

CivilDateTime FromCivilSeconds(long long seconds) {
    long long days = FloorDiv(seconds, 86400);
    // Always 0 to 86399: seconds -1 gives days -1 and rest 86399, that is 1969-12-31 23:59:59.
    long long rest = seconds - days * 86400;
    long long z = days + 719468;
    long long era = FloorDiv(z, 146097);
    long long doe = z - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    CivilDateTime out;
    out.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    out.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    out.year = static_cast<int>(yoe + era * 400 + (out.month <= 2 ? 1 : 0));
    out.hour = static_cast<int>(rest / 3600);
    out.minute = static_cast<int>(rest % 3600 / 60);
    out.second = static_cast<int>(rest % 60);
    return out;
}

long long ToCivilSeconds(const CivilDateTime& v) {
    // Each product is taken in long long, so large day counts multiplied by 86400 do not overflow
    // int.
    return DaysFromCivil(v.year, v.month, v.day) * 86400 + v.hour * 3600LL + v.minute * 60LL +
           v.second;
}

}  // namespace korva::headsim
