// Feeds arbitrary lines from the head to the timer request as the link would, and every line it
// hands on to what the timer page and its setting dialog make of it: timer answers stored into
// the seven records, "!TIMR" event numbers, the head's level, beam and mode for the dialog, the
// row and dialog texts of a stored record, and the record written back as a "/TIMR" command.
// Checks that a stored record survives the trip through its command and back, that the typed
// time and date conversions always give well-formed tokens, and that they are stable.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "link/SafeMid.h"
#include "timers/TimerRecord.h"
#include "timers/TimerRequest.h"
#include "timers/TimerSettingFields.h"
#include "timers/TimerTexts.h"

namespace {

using korva::fuzz::Check;

bool IsTimeTokens(const std::string& time) {
    int h = -1, m = -1, s = -1;
    char tail = 0;
    if (time.size() != 11 || std::sscanf(time.c_str(), "H%2d M%2d S%2d%c", &h, &m, &s, &tail) != 3)
        return false;
    return h >= 0 && h <= 24 && m >= 0 && m <= 59 && s >= 0 && s <= 59;
}

bool IsDateTokens(const std::string& date) {
    if (date == "daily") return true;
    int d = -1, n = -1, y = -1;
    char tail = 0;
    if (date.size() != 13 || std::sscanf(date.c_str(), "D%2d N%2d Y%4d%c", &d, &n, &y, &tail) != 3)
        return false;
    return korva::IsTimerCalendarDate(d, n, y);
}

// A typed time or date: the tokens are well-formed and read back unchanged through the texts
// the dialog shows for them.
void CheckTypedText(const std::string& text) {
    const std::string time = korva::TimeFromText(text);
    Check(IsTimeTokens(time));
    Check(korva::TimeFromText(korva::TimeText(time)) == time);
    const std::string date = korva::DateFromText(text);
    Check(IsDateTokens(date));
    Check(korva::DateFromText(korva::DateBoxText(date)) == date);
}

// The record goes out as a "/TIMR" command; the head's echo of it reads back as the record.
void CheckRoundTrip(const korva::TimerRecord& record, bool versionFlag) {
    const korva::TimerCommand command = korva::BuildTimerCommand(record, versionFlag);
    Check(korva::BeginsWith(command.command, command.key));
    const auto echo = korva::ParseTimerReply(command.command + " ACK");
    Check(echo.has_value());
    Check(echo->index == record.index);
    Check(echo->active == record.active);
    Check(echo->state == record.state);
    Check(echo->beam == record.beam);
    Check(echo->time == record.time);
    const bool dated = versionFlag && record.date != "daily";
    Check(echo->date == (dated ? record.date : std::string()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korva::CTimerRequest request;
    korva::fuzz::LineRecorder handed(request);
    korva::TimerTable records = korva::InitialTimerTable();
    korva::TimerSettingFields fields;
    korva::TimerFetchedValues fetched;

    for (const std::string& line : korva::fuzz::Lines(data, size)) {
        CheckTypedText(line);
        request.OnReply(line);
        const std::vector<std::string> taken = handed.Take();
        if (taken.empty()) continue;
        const std::string reply = taken.back();
        Check(reply == line);

        if (korva::Contains(reply, "TIMR") && korva::Contains(reply, "ACK")) {
            const auto parsed = korva::ParseTimerReply(reply);
            Check(parsed.has_value());
            const bool inRange = parsed->index >= 0 && parsed->index < korva::kTimerRecordCount;
            Check(korva::StoreTimerReply(*parsed, records) == inRange);
            if (inRange) {
                korva::TimerRecord& record = records[static_cast<std::size_t>(parsed->index)];
                Check(record.modified && record.time == parsed->time);
                Check(record.level == korva::LevelOfState(record.state));
                CheckRoundTrip(record, false);
                CheckRoundTrip(record, true);
                Check(korva::TimeText(record.time).size() <= 8);
                Check(korva::DateText(record.date).size() <= 10 ||
                      korva::Contains(record.date, "daily"));
                korva::StateText(record.state);
                korva::BeamText(record.beam);

                // The setting dialog opened on this record and confirmed as it stands.
                korva::LoadTimerRecord(record, fields);
                korva::TimerRecord confirmed = record;
                korva::ConfirmTimerFields(fields, korva::TimerTokenValue(fields.levelText),
                                          confirmed);
                Check(IsTimeTokens(confirmed.time));
                Check(IsDateTokens(confirmed.date));
                CheckRoundTrip(confirmed, true);
            }
        }
        if (korva::Contains(reply, "!TIMR")) Check(korva::TimerEventNumber(reply).has_value());
        if ((korva::Contains(reply, "STAT") || korva::Contains(reply, "LEV")) &&
            korva::Contains(reply, "ACK")) {
            korva::ReadFetchedValues(reply, fetched);
            Check(fetched.level.size() <= 3);
            korva::ApplyFetchedValues(fetched, fields);
            Check(fields.stateChoice >= -1 && fields.stateChoice <= korva::kStateOff);
            Check(fields.beamChoice >= -1 && fields.beamChoice <= korva::kBeamModulated);
        }
    }
    return 0;
}
