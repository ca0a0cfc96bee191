/*
 * Carries a timer record's values between the record, the setting dialog's fields and lines
 * fetched from the head. LoadTimerRecord fills the fields, ReadFetchedValues scans lines and
 * ApplyFetchedValues puts the result into the same fields, and ConfirmTimerFields writes them
 * back. Loading and applying both read state tokens through ParseStateToken.
 */
#include "timers/TimerSettingFields.h"

#include <algorithm>

#include "link/SafeMid.h"
#include "timers/TimerTexts.h"

namespace korva {

// Substring tests in the order OF, SL, RN: "RN60" gives RUN with level text "60", which is
// everything after the two letters.
void ParseStateToken(const std::string& state, TimerSettingFields& fields) {
    if (Contains(state, "OF")) {
        fields.stateChoice = kStateOff;
    } else if (Contains(state, "SL")) {
        fields.stateChoice = kStateStandby;
    } else {
        const long r = Find(state, "RN");
        if (r < 0) return;
        fields.stateChoice = kStateRun;
        fields.levelText = SafeMid(state, r + 2);
    }
}

std::string LoadTimerRecord(const TimerRecord& record, TimerSettingFields& fields) {
    ParseStateToken(record.state, fields);
    // The state is parsed for every record, the start-up one included, but beam, time and date are
    // loaded only for indexes above 0.
    if (record.index == 0) return "STARTUP";
    if (record.beam == "M") fields.beamChoice = kBeamModulated;
    if (record.beam == "F") fields.beamChoice = kBeamFixed;
    fields.timeText = TimeText(record.time);
    fields.dateText = DateBoxText(record.date);
    return "Timer" + std::to_string(record.index);
}

void ReadFetchedValues(const std::string& line, TimerFetchedValues& fetched) {
    const long a = Find(line, "?LEV");
    if (a >= 0) {
        // "?LEV X100 F ACK": level after the "X", beam letter after the blank that ends it.
        const long b = Find(line, " ", a + 5);
        if (b >= 0) {
            // For "?LEV L60 M ACK": b is the blank at 8, so the level is "60" (from column 6, at
            // most three characters) and the beam is the word from 9 to the next blank, "M".
            fetched.level = SafeMid(line, a + 6, std::min<long>(b - a - 6, 3));
            const long e = Find(line, " ", b + 1);
            fetched.beam = e < 0 ? SafeMid(line, b + 1) : SafeMid(line, b + 1, e - b - 1);
        }
    }
    if (Contains(line, "?STAT")) {
        // The mode token of the status report: "MD" and two letters in columns 6 to 9.
        const std::string token = SafeMid(line, 6, 4);
        const std::string letters = SafeMid(token, 2, 2);
        if (BeginsWith(token, "MD") &&
            (letters == "OF" || letters == "SB" || letters == "SL" || letters == "RN"))
            fetched.state = letters;
    }
    if (Contains(line, "!MODUL"))
        fetched.beam = "M";
    else if (Contains(line, "!FIXED"))
        fetched.beam = "F";
}

void ApplyFetchedValues(const TimerFetchedValues& fetched, TimerSettingFields& fields) {
    if (fetched.beam == "M") fields.beamChoice = kBeamModulated;
    if (fetched.beam == "F") fields.beamChoice = kBeamFixed;
    // Mode and level are joined into one token: "RN" + "60" gives RUN at "60", while "OF" + "60"
    // gives OFF and leaves the level text as it was.
    ParseStateToken(fetched.state + fetched.level, fields);
}

void ConfirmTimerFields(const TimerSettingFields& fields, int level, TimerRecord& record) {
    // Assigns only when the value differs, so confirming unchanged fields leaves `modified` as it
    // was; nothing here clears it.
    auto change = [&record](std::string& field, const std::string& value) {
        if (field == value) return;
        field = value;
        record.modified = true;
    };
    if (fields.beamChoice == kBeamFixed) change(record.beam, "F");
    if (fields.beamChoice == kBeamModulated) change(record.beam, "M");

    const std::string levelText = std::to_string(level);
    switch (fields.stateChoice) {
        case kStateStandby:
            change(record.state, "SL");
            break;
        case kStateRun:
            if (record.state != "RN" + levelText) {
                record.state = "RN" + levelText;
                record.level = level;
                record.modified = true;
            }
            break;
        case kStateOff:
            change(record.state, "OF");
            break;
        default:
            break;
    }
    // Both go through the text converters, so "10:16:23" against a stored "H10 M16 S23" counts as
    // unchanged.
    change(record.time, TimeFromText(fields.timeText));
    change(record.date, DateFromText(fields.dateText));
}

}  // namespace korva
