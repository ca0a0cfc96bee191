#pragma once
// The head's clock as text: the date and time lines it sends, the "/DATE" and "/TIME" commands
// that set it, the strip's "yyyy/mm/dd" and "hh:mm:ss" texts, and the dialog's time box.

#include <string>

#include "widgets/DateTime.h"

namespace korva::clocktext {

struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The time box "hh:mm:ss" split at its colons: hours above 23, minutes or seconds above 59, and
// negative parts become 0; missing parts are 0 ("25:10" gives 00:10:00).
TimeOfDay SplitTimeBox(const std::string& text);

// What a line offered to the date/time request means to the strip.
enum class ReplyKind {
    None,        // no "ACK", or nothing the strip reads
    DateSet,     // the head acknowledged "/DATE": now send the time
    TimeSet,     // the head acknowledged "/TIME"
    DateReport,  // "DATE D24 M12 Y2007 ACK": fields are day, month, year
    TimeReport,  // "TIME H07 M05 S09 ACK": fields are hour, minute, second
};
struct ClockReply {
    ReplyKind kind = ReplyKind::None;
    // In the order of the line's letters; a missing part is 0.
    int first = 0;
    int second = 0;
    int third = 0;
};
ClockReply ReadClockReply(const std::string& line);

// "/DATE 08 09 2003" (the year blank-padded to four) and "/TIME 23 58 59".
std::string DateCommand(int day, int month, int year);
std::string TimeCommand(int hour, int minute, int second);
// "2003/09/08" and "23:58:59".
std::string DateText(int year, int month, int day);
std::string TimeText(int hour, int minute, int second);
std::string DateText(const DateTime& value);
std::string TimeText(const DateTime& value);

}  // namespace korva::clocktext
