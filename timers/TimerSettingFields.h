#pragma once
// What the timer setting dialog edits, without the window: the values bound to its boxes, how a
// record is loaded into them, how the head's current mode, level and beam are read from the
// lines handed to the dialog, and how confirmed values are written back into the record.

#include <string>

#include "timers/TimerRecord.h"

namespace korva {

// Selection indexes of the dialog's lists, in the order the lists show them.
enum TimerStateChoice { kStateStandby = 0, kStateRun = 1, kStateOff = 2 };
enum TimerBeamChoice { kBeamFixed = 0, kBeamModulated = 1 };

struct TimerSettingFields {
    std::string timeText = "00:00:00";
    int stateChoice = -1;  // -1: nothing selected
    std::string levelText = "0";
    int beamChoice = -1;  // -1: nothing selected
    std::string dateText = "daily";
};

// What the head last reported: its RUN level, beam letter and mode letters.
struct TimerFetchedValues {
    std::string level;
    std::string beam;
    std::string state;
};

// "OF" → OFF, "SL" → STANDBY, "RN<level>" → RUN with that level text; anything else leaves the
// fields alone. The level text changes only for RUN.
void ParseStateToken(const std::string& state, TimerSettingFields& fields);

// Loads a record for editing and returns the group box caption. The start-up setting has no
// time or date of its own, so those fields keep what the previous edit left in them.
std::string LoadTimerRecord(const TimerRecord& record, TimerSettingFields& fields);

// Takes what a "?LEV" answer, a "?STAT" report or a beam-mode acknowledgement in `line` says
// about the head's present level, beam and mode.
void ReadFetchedValues(const std::string& line, TimerFetchedValues& fetched);

// Puts fetched values into the fields: the beam choice, and mode and level through
// ParseStateToken (the test mode changes nothing).
void ApplyFetchedValues(const TimerFetchedValues& fetched, TimerSettingFields& fields);

// Writes the confirmed fields into the record; every field that differs from the record is
// replaced and marks the record modified. `level` is the level field's value.
void ConfirmTimerFields(const TimerSettingFields& fields, int level, TimerRecord& record);

}  // namespace korva
