#pragma once
// One of the head's seven time switches as the panel keeps it (0 is the start-up setting), how a
// "?TIMR"/"/TIMR" answer is read into it, how it is written back with "/TIMR", and the number
// that a "!TIMR" event line names. Plain text handling, no window.

#include <array>
#include <optional>
#include <string>

namespace korva {

constexpr int kTimerRecordCount = 7;

struct TimerRecord {
    int index = 0;                     // 0 = start-up setting, 1..6 = Timer1..Timer6
    std::string time = "H00 M00 S00";  // "H.. M.. S.." as received or typed
    std::string date = "daily";        // "daily" or "D.. N.. Y...."
    std::string state = "OF";          // "OF", "SL" or "RN" + level
    int level = 0;                     // the number after "RN"; -1 when a reply held no "RN"
    std::string beam = "M";            // "M" modulated, "F" fixed
    bool active = false;               // the switch is enabled in the head
    bool modified = false;             // to be written when its row is sent next
};

using TimerTable = std::array<TimerRecord, kTimerRecordCount>;

// The seven records as the page starts with them: initial values, each with its own index.
TimerTable InitialTimerTable();

// The tokens of one timer answer. `date` is empty when the answer carried no date tokens.
struct TimerReply {
    int index = -1;  // -1 when the "T" token is missing
    std::string time;
    std::string date;
    std::string state;
    std::string beam;
    bool active = false;
};

// Reads a line that contains "TIMR" and "ACK"; anything else is no timer answer. Tokens that
// are missing read as empty values.
std::optional<TimerReply> ParseTimerReply(const std::string& line);

// Stores an answer into its record and marks it modified. An index outside 0..6 stores
// nothing (false); an answer without a date keeps the stored date.
bool StoreTimerReply(const TimerReply& reply, TimerTable& records);

// The RUN level of a state token: the number after its first "RN", or -1 without "RN".
int LevelOfState(const std::string& state);

struct TimerCommand {
    std::string command;  // "/TIMR Tn A. X.. B. H.. M.. S.." [+ " D.. N.. Y...."]
    std::string key;      // "/TIMR Tn": the head's answer must contain it
};

// The write command for a record, fields exactly as stored. A date goes out only to heads that
// know dated switches (versionFlag) and only when it is not "daily".
TimerCommand BuildTimerCommand(const TimerRecord& record, bool versionFlag);

// The time switch that a "!TIMR n " line announces, or nothing when the line holds no "!TIMR".
std::optional<int> TimerEventNumber(const std::string& line);

// Token values are read like the head writes them: optional leading blanks and sign, then
// digits; anything else ends the number, no digits give 0. Saturates at the int range.
int TimerTokenValue(const std::string& text);

}  // namespace korva
