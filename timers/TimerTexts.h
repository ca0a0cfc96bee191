#pragma once
// Between a time switch's protocol tokens and what the operator reads and types: the texts of
// the timer rows and setting dialog, and the conversion of typed times and dates back into
// tokens. Typed values that make no sense are corrected silently, never reported.

#include <string>

namespace korva {

// "OF" → "OFF", "SL" → "STANDBY", "RN50" → "Run 50%", anything else → "" (substring tests).
std::string StateText(const std::string& state);
// "M" → "MODULATED", "F" → "FIXED", anything else → "".
std::string BeamText(const std::string& beam);
// "H10 M16 S23" → "10:16:23"; the walk stops at the first missing letter.
std::string TimeText(const std::string& time);
// "D01 N02 Y2008" → "01-02-2008"; a date containing "daily" stays as it is.
std::string DateText(const std::string& date);
// As DateText, but only exactly "daily" is kept as it is (the setting dialog's date box).
std::string DateBoxText(const std::string& date);

// "hh:mm:ss" (parts may be short or missing) → "H.. M.. S..". Hours above 24, minutes and
// seconds above 59, and negative parts become 0.
std::string TimeFromText(const std::string& text);
// "dd-mm-yyyy" → "D.. N.. Y....", or "daily" for "daily", a malformed text or a day that the
// calendar does not have.
std::string DateFromText(const std::string& text);

// Whether the day exists in the proleptic Gregorian calendar, years 1 to 9999.
bool IsTimerCalendarDate(int day, int month, int year);

}  // namespace korva
