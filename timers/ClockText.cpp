#include "timers/ClockText.h"

#include <cstdio>

#include "link/Numbers.h"
#include "link/SafeMid.h"

namespace korva::clocktext {
namespace {

// Optional leading blanks and a sign, then digits; anything else ends the number, no digits
// give 0; a long digit run clamps instead of overflowing.
long Decimal(const std::string& text) {
    return SignedDecimalAs<long>(text);
}

int Limited(long value, long highest) {
    return value < 0 || value > highest ? 0 : static_cast<int>(value);
}

// The three parts of a clock line after its word at `p`: the first letter is searched from
// p + 1 (so the word's own first letter is skipped), each later one after the previous find, or
// from the start of the line when the previous letter was missing.
ClockReply ReadParts(const std::string& line, long p, const char* letters, const int widths[3]) {
    ClockReply reply;
    int* fields[3] = {&reply.first, &reply.second, &reply.third};
    long from = p + 1;
    for (int i = 0; i < 3; ++i) {
        const long at = Find(line, std::string(1, letters[i]), from);
        if (at >= 0) *fields[i] = static_cast<int>(LeadingNumber(SafeMid(line, at + 1, widths[i])));
        from = at >= 0 ? at + 1 : 0;
    }
    return reply;
}

std::string Format(const char* format, int a, int b, int c) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

}  // namespace

TimeOfDay SplitTimeBox(const std::string& text) {
    const long c = Find(text, ":");
    TimeOfDay time;
    if (c < 0) {
        time.hour = Limited(Decimal(text), 23);
        return time;
    }
    time.hour = Limited(Decimal(SafeMid(text, 0, c)), 23);
    const long e = Find(text, ":", c + 1);
    if (e < 0) {
        time.minute = Limited(Decimal(SafeMid(text, c + 1)), 59);
        return time;
    }
    time.minute = Limited(Decimal(SafeMid(text, c + 1, e - c - 1)), 59);
    time.second = Limited(Decimal(SafeMid(text, e + 1)), 59);
    return time;
}

ClockReply ReadClockReply(const std::string& line) {
    if (!Contains(line, "ACK")) return {};
    if (Contains(line, "/DATE")) return {ReplyKind::DateSet};
    if (Contains(line, "/TIME")) return {ReplyKind::TimeSet};
    static const int kDateWidths[3] = {2, 2, 4};
    static const int kTimeWidths[3] = {2, 2, 2};
    long p = Find(line, "DATE");
    if (p >= 0) {
        ClockReply reply = ReadParts(line, p, "DMY", kDateWidths);
        reply.kind = ReplyKind::DateReport;
        return reply;
    }
    p = Find(line, "TIME");
    if (p >= 0) {
        ClockReply reply = ReadParts(line, p, "HMS", kTimeWidths);
        reply.kind = ReplyKind::TimeReport;
        return reply;
    }
    return {};
}

std::string DateCommand(int day, int month, int year) {
    return Format("/DATE %02i %02i %4i", day, month, year);
}

std::string TimeCommand(int hour, int minute, int second) {
    return Format("/TIME %02i %02i %02i", hour, minute, second);
}

std::string DateText(int year, int month, int day) {
    return Format("%04i/%02i/%02i", year, month, day);
}

std::string TimeText(int hour, int minute, int second) {
    return Format("%02i:%02i:%02i", hour, minute, second);
}

std::string DateText(const DateTime& value) {
    return DateText(value.Year(), value.Month(), value.Day());
}

std::string TimeText(const DateTime& value) {
    return TimeText(value.Hour(), value.Minute(), value.Second());
}

}  // namespace korva::clocktext
