/*
 * Parses "/TIMR" arguments by splitting them on whitespace into tokens keyed by their first
 * letter. It rejects short, repeated or unknown tokens, a missing required token, and a partial
 * date group. Each value is then read into a fresh HeadTimer. index and timer are written only
 * after every check passes, so any failure leaves them unchanged.
 */
#include "tools/headsim/TimerSetting.h"

#include <map>
#include <sstream>

#include "tools/headsim/CivilTime.h"

namespace korva::headsim {

namespace {

// A whole token of decimal digits, at most `digits` of them, within [low, high].
bool ReadNumber(const std::string& text, int low, int high, int& out, size_t digits = 4) {
    // The digit limit is checked before the loop, so the value cannot overflow: at most four
    // digits gives 9999. Signs are not digits and fail, and with a limit of 2, "07" reads as 7
    // while "007" is refused.
    if (text.empty() || text.size() > digits) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < low || value > high) return false;
    out = value;
    return true;
}

bool ReadState(const std::string& text, std::string& out) {
    if (text == "OF" || text == "SL") {
        out = text;
        return true;
    }
    // "RN050" reads as 50 and is stored as "RN50"; "RN" alone fails on its empty number and
    // "RN101" fails on range.
    int level = 0;
    if (text.compare(0, 2, "RN") != 0 || !ReadNumber(text.substr(2), 0, 100, level, 3))
        return false;
    out = "RN" + std::to_string(level);
    return true;
}

}  // namespace

bool ParseTimerSetting(const std::string& args, int& index, HeadTimer& timer) {
    std::map<char, std::string> tokens;
    std::istringstream in(args);
    std::string token;
    while (in >> token) {
        // A bare letter such as "T" carries no value and fails the whole command.
        if (token.size() < 2) return false;
        // emplace reports false when the letter is already present, so "T1 T2" is refused.
        if (!tokens.emplace(token[0], token.substr(1)).second) return false;
    }
    for (const auto& [letter, value] : tokens) {
        (void)value;
        if (std::string("TAXBHMSDNY").find(letter) == std::string::npos) return false;
    }
    for (char required : std::string("TAXBHMS"))
        if (tokens.count(required) == 0) return false;
    // Each count is 0 or 1 because map keys are unique.
    size_t dateTokens = tokens.count('D') + tokens.count('N') + tokens.count('Y');
    if (dateTokens != 0 && dateTokens != 3) return false;

    HeadTimer t;
    int number = 0;
    // The index allows a single digit, 0 to 6, one for each of the seven timers in HeadState.
    if (!ReadNumber(tokens['T'], 0, 6, number, 1)) return false;
    if (tokens['A'] != "Y" && tokens['A'] != "N") return false;
    t.active = tokens['A'] == "Y";
    if (!ReadState(tokens['X'], t.state)) return false;
    if (tokens['B'] != "M" && tokens['B'] != "F") return false;
    t.beam = tokens['B'];
    // 24:00:00 is a time the panel lets the operator enter; the head takes it as midnight.
    if (!ReadNumber(tokens['H'], 0, 24, t.hour, 2) ||
        !ReadNumber(tokens['M'], 0, 59, t.minute, 2) ||
        !ReadNumber(tokens['S'], 0, 59, t.second, 2))
        return false;
    // Hour 24 is accepted only as "H24 M00 S00".
    if (t.hour == 24 && (t.minute != 0 || t.second != 0)) return false;
    if (dateTokens == 3) {
        // The per-field ranges let D31 N02 through; IsValidDate then rejects dates such as that.
        if (!ReadNumber(tokens['D'], 1, 31, t.day, 2) ||
            !ReadNumber(tokens['N'], 1, 12, t.month, 2) ||
            !ReadNumber(tokens['Y'], 1, 9999, t.year, 4) || !IsValidDate(t.year, t.month, t.day))
            return false;
        // An undated switch keeps dated false and the default date of 1 January 2000.
        t.dated = true;
    }
    index = number;
    timer = t;
    return true;
}

}  // namespace korva::headsim
