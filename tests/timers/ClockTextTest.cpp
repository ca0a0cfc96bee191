// The head's clock as text: the time box, the date and time lines the strip reads, and the
// commands and texts it writes.
#include <gtest/gtest.h>

#include <cctype>

#include "timers/ClockText.h"

namespace korva::clocktext {
namespace {

// One time box text and the hour, minute and second that SplitTimeBox must give for it.
struct BoxCase {
    const char* text;
    int hour, minute, second;
};

class TimeBox : public ::testing::TestWithParam<BoxCase> {};

// Each field comes from its own colon-separated piece and is zeroed on its own when out of range,
// so "25:10" keeps its minutes and gives 0, 10, 0. Pieces past the third are ignored, as
// "10:20:30:40" shows.
TEST_P(TimeBox, SplitsAtColonsAndZeroesWhatIsOutOfRange) {
    const BoxCase& c = GetParam();
    const TimeOfDay t = SplitTimeBox(c.text);
    EXPECT_EQ(t.hour, c.hour);
    EXPECT_EQ(t.minute, c.minute);
    EXPECT_EQ(t.second, c.second);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TimeBox,
    ::testing::Values(BoxCase{"25:10", 0, 10, 0}, BoxCase{"23:58:59", 23, 58, 59},
                      BoxCase{"24:00:00", 0, 0, 0},  // 23 is the last hour here
                      BoxCase{"12", 12, 0, 0}, BoxCase{"", 0, 0, 0}, BoxCase{"7:5", 7, 5, 0},
                      BoxCase{"-1:-5:61", 0, 0, 0}, BoxCase{" 8: 9:10", 8, 9, 10},
                      BoxCase{"10:20:30:40", 10, 20, 30}, BoxCase{"ab:cd:ef", 0, 0, 0},
                      BoxCase{"99999999999999999999:1:2", 0, 1, 2}, BoxCase{"::", 0, 0, 0}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so every other character
        // becomes '_'. The cast to unsigned char keeps std::isalnum defined for negative char
        // values.
        std::string name;
        for (const char* p = info.param.text; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        // The index keeps names unique when different texts map to the same name, for example when
        // they differ only in punctuation.
        return "Box_" + name + "_" + std::to_string(info.index);
    });

// The numbers default to 0, so cases whose kind carries no numbers can leave them out.
struct ReplyCase {
    const char* line;
    ReplyKind kind;
    int first = 0;
    int second = 0;
    int third = 0;
};

class ClockReplies : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ClockReplies, ReadsWhatTheStripActsOn) {
    const ReplyCase& c = GetParam();
    const ClockReply reply = ReadClockReply(c.line);
    EXPECT_EQ(reply.kind, c.kind);
    // Only the two report kinds carry numbers; for DateSet, TimeSet and None the fields are not
    // compared.
    if (c.kind == ReplyKind::DateReport || c.kind == ReplyKind::TimeReport) {
        EXPECT_EQ(reply.first, c.first);
        EXPECT_EQ(reply.second, c.second);
        EXPECT_EQ(reply.third, c.third);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ClockReplies,
    ::testing::Values(ReplyCase{"DATE D24 M12 Y2007 ACK", ReplyKind::DateReport, 24, 12, 2007},
                      ReplyCase{"TIME H07 M05 S09 ACK", ReplyKind::TimeReport, 7, 5, 9},
                      // An impossible date is read as it stands; the strip decides what it means.
                      ReplyCase{"DATE D31 M02 Y2007 ACK", ReplyKind::DateReport, 31, 2, 2007},
                      ReplyCase{"/DATE 08 09 2003 ACK", ReplyKind::DateSet},
                      ReplyCase{"/TIME 23 58 59 ACK", ReplyKind::TimeSet},
                      ReplyCase{"DATE D24 M12 Y2007", ReplyKind::None},  // no acknowledgement
                      ReplyCase{"/DATE 08 09 2003", ReplyKind::None},
                      ReplyCase{"STAT ACK", ReplyKind::None},
                      // Missing letters leave 0; the month is then searched from the line's start.
                      ReplyCase{"DATE M12 ACK", ReplyKind::DateReport, 0, 12, 0},
                      ReplyCase{"DATE D7 M1 Y99 ACK", ReplyKind::DateReport, 7, 1, 99},
                      // The year takes four characters, the others two.
                      ReplyCase{"DATE D241 M123 Y200789 ACK", ReplyKind::DateReport, 24, 12, 2007},
                      ReplyCase{"DATE D", ReplyKind::None},
                      ReplyCase{"ACK DATE D", ReplyKind::DateReport, 0, 0, 0},
                      ReplyCase{"xxTIME H23 M59 S59 ACK", ReplyKind::TimeReport, 23, 59, 59}),
    [](const auto& info) { return "Line" + std::to_string(info.index); });

// Commands use fixed-width fields: two zero-padded digits for day, month, hour, minute and second,
// and a four-wide, blank-padded year, so 999 becomes " 999". DateText zero-pads the year to four
// digits instead, as "0000/00/00" shows.
TEST(ClockText, CommandsAndStripTexts) {
    EXPECT_EQ(DateCommand(8, 9, 2003), "/DATE 08 09 2003");
    EXPECT_EQ(DateCommand(1, 1, 999), "/DATE 01 01  999");  // the year is blank-padded
    EXPECT_EQ(TimeCommand(23, 58, 59), "/TIME 23 58 59");
    EXPECT_EQ(TimeCommand(0, 0, 7), "/TIME 00 00 07");
    EXPECT_EQ(DateText(2007, 12, 24), "2007/12/24");
    EXPECT_EQ(DateText(0, 0, 0), "0000/00/00");
    EXPECT_EQ(TimeText(7, 5, 9), "07:05:09");
    // The DateTime overloads agree with the integer forms for the same parts.
    EXPECT_EQ(DateText(DateTime::FromParts(2003, 9, 8, 23, 58, 59)), "2003/09/08");
    EXPECT_EQ(TimeText(DateTime::FromParts(2003, 9, 8, 23, 58, 59)), "23:58:59");
}

}  // namespace
}  // namespace korva::clocktext
