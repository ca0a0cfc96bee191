// The texts of the timer rows and dialog boxes, and typed times and dates turned back into
// tokens, silently corrected where they make no sense.
#include <gtest/gtest.h>

#include <ostream>

#include "timers/TimerTexts.h"

namespace korva {
namespace {

// Pairs a typed or stored input with the text expected from it. The friend PrintTo is found by
// gtest through argument-dependent lookup, so a failing case is shown as "in" -> "out" rather than
// as the struct's raw bytes.
struct TextCase {
    const char* in;
    const char* out;
    friend void PrintTo(const TextCase& c, std::ostream* os) {
        *os << '"' << c.in << "\" -> \"" << c.out << '"';
    }
};

class StateTextTest : public ::testing::TestWithParam<TextCase> {};
// RN50 shows how the run text is built: the characters after RN go between "Run " and "%", so a
// bare RN still gives "Run %". Unknown or empty codes give an empty text.
TEST_P(StateTextTest, Converts) {
    EXPECT_EQ(StateText(GetParam().in), GetParam().out);
}
INSTANTIATE_TEST_SUITE_P(States, StateTextTest,
                         ::testing::Values(TextCase{"OF", "OFF"}, TextCase{"SL", "STANDBY"},
                                           TextCase{"RN50", "Run 50%"}, TextCase{"RN", "Run %"},
                                           TextCase{"XX", ""}, TextCase{"", ""},
                                           // Substring tests, in this order.
                                           TextCase{"RNOF", "OFF"}));

class BeamTextTest : public ::testing::TestWithParam<TextCase> {};
// The match is exact and not by substring: "MM" gives an empty text rather than MODULATED.
TEST_P(BeamTextTest, Converts) {
    EXPECT_EQ(BeamText(GetParam().in), GetParam().out);
}
INSTANTIATE_TEST_SUITE_P(Beams, BeamTextTest,
                         ::testing::Values(TextCase{"M", "MODULATED"}, TextCase{"F", "FIXED"},
                                           TextCase{"MM", ""}, TextCase{"", ""}));

class TimeTextTest : public ::testing::TestWithParam<TextCase> {};
TEST_P(TimeTextTest, Converts) {
    // The two characters after each letter are copied whatever they are. "H M S" takes " M" after
    // H, " S" after M and nothing after S, which gives " M: S:". "H7 M3 S0" takes "7 ", "3 " and
    // "0". Text that does not start with H gives nothing.
    EXPECT_EQ(TimeText(GetParam().in), GetParam().out);
}
INSTANTIATE_TEST_SUITE_P(Times, TimeTextTest,
                         ::testing::Values(TextCase{"H10 M16 S23", "10:16:23"},
                                           TextCase{"H00 M00 S00", "00:00:00"},
                                           TextCase{"H M S", " M: S:"}, TextCase{"10 M16", ""},
                                           // A missing letter ends the walk.
                                           TextCase{"H10 S23", "10:"},
                                           TextCase{"H7 M3 S0", "7 :3 :0"}));

class DateTextTest : public ::testing::TestWithParam<TextCase> {};
TEST_P(DateTextTest, Converts) {
    // Text that does not start with D, such as "not daily", passes through unchanged, and an empty
    // year field leaves the dash with nothing after it.
    EXPECT_EQ(DateText(GetParam().in), GetParam().out);
}
INSTANTIATE_TEST_SUITE_P(Dates, DateTextTest,
                         ::testing::Values(TextCase{"daily", "daily"},
                                           TextCase{"D01 N02 Y2008", "01-02-2008"},
                                           TextCase{"D01 N02 Y", "01-02-"},
                                           TextCase{"not daily", "not daily"}, TextCase{"", ""}));

// Unlike DateText, which passes "not daily" through whole, only the exact word daily is kept here.
// Any other text is read for its date tokens, so "daily D24" gives "24-".
TEST(DateBoxTextTest, KeepsOnlyExactlyDaily) {
    EXPECT_EQ(DateBoxText("daily"), "daily");
    EXPECT_EQ(DateBoxText("D24 N12 Y2030"), "24-12-2030");
    EXPECT_EQ(DateBoxText("daily D24"), "24-");
}

class TimeFromTextTest : public ::testing::TestWithParam<TextCase> {};
TEST_P(TimeFromTextTest, Converts) {
    // Each field is checked on its own, and one out of range becomes 00 without touching the
    // others: "25:61:07" keeps its seconds. Hour 24 is allowed. Missing fields give 00, fields
    // past the third are ignored, a number too large to read gives 00, and single digits are
    // padded to two.
    EXPECT_EQ(TimeFromText(GetParam().in), GetParam().out);
}
INSTANTIATE_TEST_SUITE_P(
    TypedTimes, TimeFromTextTest,
    ::testing::Values(TextCase{"24:00:00", "H24 M00 S00"}, TextCase{"25:61:07", "H00 M00 S07"},
                      TextCase{"12", "H12 M00 S00"}, TextCase{"", "H00 M00 S00"},
                      TextCase{"7:5", "H07 M05 S00"}, TextCase{"23:59:59", "H23 M59 S59"},
                      TextCase{"-1:-5:60", "H00 M00 S00"}, TextCase{"ab:cd:ef", "H00 M00 S00"},
                      TextCase{"1:2:3:4", "H01 M02 S03"},
                      TextCase{"99999999999:0:0", "H00 M00 S00"}));

class DateFromTextTest : public ::testing::TestWithParam<TextCase> {};
TEST_P(DateFromTextTest, Converts) {
    // Anything that is not a real day-month-year joined by dashes falls back to daily. The cases
    // check leap years (2000 yes; 1900 and 2007 no), days per month (31-04 is refused), years 1 to
    // 9999, and the day-first order, so 02-13-2008 is refused for month 13. One-digit days and
    // months are padded.
    EXPECT_EQ(DateFromText(GetParam().in), GetParam().out);
}
INSTANTIATE_TEST_SUITE_P(
    TypedDates, DateFromTextTest,
    ::testing::Values(TextCase{"daily", "daily"}, TextCase{"01-02-2008", "D01 N02 Y2008"},
                      TextCase{"1-2-2008", "D01 N02 Y2008"}, TextCase{"01-2-2008", "D01 N02 Y2008"},
                      TextCase{"31-02-2008", "daily"}, TextCase{"01.02.2008", "daily"},
                      TextCase{"02-13-2008", "daily"}, TextCase{"29-02-2008", "D29 N02 Y2008"},
                      TextCase{"29-02-2007", "daily"}, TextCase{"29-02-2000", "D29 N02 Y2000"},
                      TextCase{"29-02-1900", "daily"}, TextCase{"31-12-9999", "D31 N12 Y9999"},
                      TextCase{"01-01-0001", "D01 N01 Y0001"}, TextCase{"01-01-0000", "daily"},
                      TextCase{"00-01-2000", "daily"}, TextCase{"31-04-2000", "daily"},
                      TextCase{"01-02", "daily"}, TextCase{"", "daily"}, TextCase{"Daily", "daily"},
                      // Only four characters of the year are read.
                      TextCase{"01-02-20081", "D01 N02 Y2008"}));

}  // namespace
}  // namespace korva
