// Feeds arbitrary lines from the head to the date/time request as the link would, and every line
// it hands on to what the Date/Time strip makes of it: the acknowledgements of "/DATE" and
// "/TIME", and the date and time reports turned into the strip's texts and its clock value.
// Checks the reports' fields against the widths they are read with, that a valid clock value
// holds exactly the reported parts, and that a clock value written as the head writes its date
// and time reads back unchanged. The dialog's time box gets the same lines as typed text.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "timers/ClockText.h"
#include "timers/DateTimeRequest.h"
#include "widgets/DateTime.h"

namespace {

using korva::fuzz::Check;
namespace clocktext = korva::clocktext;

bool InRange(int value, int highest) {
    return value >= 0 && value <= highest;
}

// The head's own report lines for a clock value read back as that value.
void CheckReportsOf(const korva::DateTime& value) {
    char line[64];
    std::snprintf(line, sizeof line, "DATE D%02d M%02d Y%04d ACK", value.Day(), value.Month(),
                  value.Year());
    const clocktext::ClockReply date = clocktext::ReadClockReply(line);
    Check(date.kind == clocktext::ReplyKind::DateReport);
    Check(date.first == value.Day() && date.second == value.Month() && date.third == value.Year());
    std::snprintf(line, sizeof line, "TIME H%02d M%02d S%02d ACK", value.Hour(), value.Minute(),
                  value.Second());
    const clocktext::ClockReply time = clocktext::ReadClockReply(line);
    Check(time.kind == clocktext::ReplyKind::TimeReport);
    Check(time.first == value.Hour() && time.second == value.Minute() &&
          time.third == value.Second());
    // The commands that set the head's clock are acknowledged as such.
    const std::string setDate =
        clocktext::DateCommand(value.Day(), value.Month(), value.Year()) + " ACK";
    Check(clocktext::ReadClockReply(setDate).kind == clocktext::ReplyKind::DateSet);
    const std::string setTime =
        clocktext::TimeCommand(value.Hour(), value.Minute(), value.Second()) + " ACK";
    Check(clocktext::ReadClockReply(setTime).kind == clocktext::ReplyKind::TimeSet);
}

void CheckTimeBox(const std::string& text) {
    const clocktext::TimeOfDay time = clocktext::SplitTimeBox(text);
    Check(InRange(time.hour, 23) && InRange(time.minute, 59) && InRange(time.second, 59));
    const clocktext::TimeOfDay again =
        clocktext::SplitTimeBox(clocktext::TimeText(time.hour, time.minute, time.second));
    Check(again.hour == time.hour && again.minute == time.minute && again.second == time.second);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korva::CDateTimeRequest request;
    korva::fuzz::LineRecorder handed(request);
    // The strip starts from a valid clock value, as it does from the PC's clock.
    korva::DateTime shown = korva::DateTime::FromParts(2007, 12, 24, 7, 5, 9);

    for (const std::string& line : korva::fuzz::Lines(data, size)) {
        CheckTimeBox(line);
        request.OnReply(line);
        const std::vector<std::string> taken = handed.Take();
        Check(taken.size() <= 2);
        if (taken.empty()) continue;
        const clocktext::ClockReply reply = clocktext::ReadClockReply(taken.back());
        switch (reply.kind) {
            case clocktext::ReplyKind::DateReport: {
                Check(InRange(reply.first, 99) && InRange(reply.second, 99) &&
                      InRange(reply.third, 9999));
                Check(clocktext::DateText(reply.third, reply.second, reply.first).size() == 10);
                shown = korva::DateTime::FromParts(reply.third, reply.second, reply.first,
                                                   shown.Hour(), shown.Minute(), shown.Second());
                if (shown.IsValid())
                    Check(shown.Year() == reply.third && shown.Month() == reply.second &&
                          shown.Day() == reply.first);
                break;
            }
            case clocktext::ReplyKind::TimeReport: {
                Check(InRange(reply.first, 99) && InRange(reply.second, 99) &&
                      InRange(reply.third, 99));
                Check(clocktext::TimeText(reply.first, reply.second, reply.third).size() == 8);
                shown = shown.WithTimeOfDay(reply.first, reply.second, reply.third);
                if (shown.IsValid())
                    Check(shown.Hour() == reply.first && shown.Minute() == reply.second &&
                          shown.Second() == reply.third);
                break;
            }
            default:
                break;
        }
        if (shown.IsValid()) {
            CheckReportsOf(shown);
        } else {
            // An impossible report leaves no value to start from; the strip starts again from
            // the PC's clock when the operator opens the dialog.
            Check(shown.Year() == -1 && shown.Hour() == -1);
            shown = korva::DateTime::FromParts(2007, 12, 24, 7, 5, 9);
        }
    }
    return 0;
}
