#include "timers/TimerRecord.h"

#include "link/Numbers.h"
#include "link/SafeMid.h"

namespace korva {
namespace {

constexpr long kNone = -1;

// The value of a blank-ended token that starts with its letter at `q`: the text between the
// letter and the next blank. `next` becomes that blank, or kNone when no blank follows (the
// value is then empty: a token must be ended by a blank).
std::string TokenValue(const std::string& line, long q, long& next) {
    const long blank = Find(line, " ", q);
    next = blank;
    if (blank < 0) return {};
    return SafeMid(line, q + 1, blank - q - 1);
}

}  // namespace

int TimerTokenValue(const std::string& text) {
    return SignedDecimalAs<int>(text);
}

TimerTable InitialTimerTable() {
    TimerTable records;
    for (int i = 0; i < kTimerRecordCount; ++i) records[static_cast<size_t>(i)].index = i;
    return records;
}

std::optional<TimerReply> ParseTimerReply(const std::string& line) {
    const long f = Find(line, "TIMR");
    if (f < 0 || !Contains(line, "ACK")) return std::nullopt;

    TimerReply reply;
    long p = kNone;
    // From f + 2, so that the "T" of "TIMR" itself is not taken for the number token.
    const long t = Find(line, "T", f + 2);
    if (t >= 0) {
        const long b = Find(line, " ", t);
        if (b >= 0) {
            reply.index = TimerTokenValue(SafeMid(line, t + 1, b - t - 1));
            p = b;
        }
    }

    // Each token is looked for after the previous one; a missing token leaves the position.
    std::string values[6];
    const char* const letters[6] = {"A", "X", "B", "H", "M", "S"};
    for (int k = 0; k < 6; ++k) {
        if (p == kNone) continue;
        const long q = Find(line, letters[k], p);
        if (q < 0) continue;
        values[k] = TokenValue(line, q, p);
    }
    reply.active = values[0] == "Y";
    reply.state = values[1];
    reply.beam = values[2];
    reply.time = "H" + values[3] + " M" + values[4] + " S" + values[5];

    for (const char* letter : {"D", "N", "Y"}) {
        if (p == kNone) break;
        const long q = Find(line, letter, p);
        if (q < 0) continue;
        const std::string value = TokenValue(line, q, p);
        if (!reply.date.empty()) reply.date += ' ';
        reply.date += letter + value;
    }
    return reply;
}

int LevelOfState(const std::string& state) {
    const long r = Find(state, "RN");
    return r < 0 ? -1 : TimerTokenValue(SafeMid(state, r + 2));
}

bool StoreTimerReply(const TimerReply& reply, TimerTable& records) {
    if (reply.index < 0 || reply.index >= kTimerRecordCount) return false;
    TimerRecord& record = records[static_cast<size_t>(reply.index)];
    record.time = reply.time;
    if (!reply.date.empty()) record.date = reply.date;
    record.active = reply.active;
    record.state = reply.state;
    record.level = LevelOfState(reply.state);
    record.beam = reply.beam;
    record.modified = true;
    return true;
}

TimerCommand BuildTimerCommand(const TimerRecord& record, bool versionFlag) {
    TimerCommand out;
    out.key = "/TIMR T" + std::to_string(record.index);
    out.command = out.key + (record.active ? " AY" : " AN") + " X" + record.state + " B" +
                  record.beam + " " + record.time;
    if (versionFlag && record.date != "daily") out.command += " " + record.date;
    return out;
}

std::optional<int> TimerEventNumber(const std::string& line) {
    const long a = Find(line, "!TIMR");
    if (a < 0) return std::nullopt;
    // "!TIMR", one separator, the number, a blank.
    const long b = Find(line, " ", a + 6);
    const std::string number = b < 0 ? SafeMid(line, a + 6) : SafeMid(line, a + 6, b - a - 6);
    return TimerTokenValue(number);
}

}  // namespace korva
