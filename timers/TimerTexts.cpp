/*
 * Converts between timer tokens and the texts shown and typed in the timer rows and dialog.
 * Token-to-text functions walk letter-marked fields with one shared helper. Text-to-token
 * functions split typed text at its separators, then clamp or validate the numbers. Dates that
 * fail validation fall back to "daily".
 */
#include "timers/TimerTexts.h"

#include <cstdio>

#include "link/SafeMid.h"
#include "timers/TimerRecord.h"

namespace korva {
namespace {

// The walk shared by times and dates: each letter is searched after the previous one, and the
// given number of characters after it is taken; a missing letter ends the walk.
std::string WalkTokens(const std::string& text, const char* const letters[3], const int widths[3],
                       char separator) {
    std::string out;
    long from = 0;
    // "H10 M16 S23": H at 0 adds "10:", M at 4 adds "16:", S at 8 adds "23", giving "10:16:23";
    // each search starts at the previous letter's position.
    for (int k = 0; k < 3; ++k) {
        const long at = Find(text, letters[k], from);
        if (at < 0) break;
        out += SafeMid(text, at + 1, widths[k]);
        if (k < 2) out += separator;
        from = at;
    }
    return out;
}

int InRangeOrZero(int value, int maximum) {
    // Both ends are kept: with maximum 24, 24 stays 24, while 25 and -1 become 0.
    return value < 0 || value > maximum ? 0 : value;
}

}  // namespace

std::string StateText(const std::string& state) {
    if (Contains(state, "OF")) return "OFF";
    if (Contains(state, "SL")) return "STANDBY";
    const long r = Find(state, "RN");
    if (r >= 0) return "Run " + SafeMid(state, r + 2) + "%";
    return {};
}

std::string BeamText(const std::string& beam) {
    if (beam == "M") return "MODULATED";
    if (beam == "F") return "FIXED";
    return {};
}

std::string TimeText(const std::string& time) {
    static const char* const letters[3] = {"H", "M", "S"};
    static const int widths[3] = {2, 2, 2};
    return WalkTokens(time, letters, widths, ':');
}

std::string DateBoxText(const std::string& date) {
    if (date == "daily") return date;
    static const char* const letters[3] = {"D", "N", "Y"};
    static const int widths[3] = {2, 2, 4};
    return WalkTokens(date, letters, widths, '-');
}

std::string DateText(const std::string& date) {
    if (Contains(date, "daily")) return date;
    return DateBoxText(date);
}

std::string TimeFromText(const std::string& text) {
    const long c = Find(text, ":");
    // With no colon the whole text is the hour and minutes and seconds stay 0. "7:5" gives hours 7
    // and minutes 5, so the result is "H07 M05 S00".
    const int hours = InRangeOrZero(TimerTokenValue(c < 0 ? text : SafeMid(text, 0, c)), 24);
    int minutes = 0;
    int seconds = 0;
    if (c >= 0) {
        const long e = Find(text, ":", c + 1);
        if (e < 0) {
            minutes = TimerTokenValue(SafeMid(text, c + 1));
        } else {
            minutes = TimerTokenValue(SafeMid(text, c + 1, e - c - 1));
            seconds = TimerTokenValue(SafeMid(text, e + 1));
        }
        minutes = InRangeOrZero(minutes, 59);
        seconds = InRangeOrZero(seconds, 59);
    }
    char out[32];
    std::snprintf(out, sizeof out, "H%02i M%02i S%02i", hours, minutes, seconds);
    return out;
}

std::string DateFromText(const std::string& text) {
    if (text == "daily") return text;
    const long c = Find(text, "-");
    if (c < 0) return "daily";
    const int day = TimerTokenValue(SafeMid(text, 0, c));
    const long f = Find(text, "-", c + 1);
    if (f < 0) return "daily";
    // The month is at most two characters after the first dash and the year at most four after the
    // second: "24-12-2030" gives "D24 N12 Y2030".
    const int month = TimerTokenValue(SafeMid(text, c + 1, 2));
    const int year = TimerTokenValue(SafeMid(text, f + 1, 4));
    // "31-02-2024" fails here because February 2024 has 29 days, and it is stored as "daily".
    if (!IsTimerCalendarDate(day, month, year)) return "daily";
    char out[32];
    std::snprintf(out, sizeof out, "D%02i N%02i Y%04i", day, month, year);
    return out;
}

bool IsTimerCalendarDate(int day, int month, int year) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Leap years are those divisible by 4 but not by 100, or divisible by 400: 2000 is a leap
    // year, 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int inMonth = days[month - 1] + (month == 2 && leap ? 1 : 0);
    return day <= inMonth;
}

}  // namespace korva
