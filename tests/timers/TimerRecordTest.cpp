// Timer answers read into records, records written back as "/TIMR" commands, and the number of
// a "!TIMR" event line.
#include <gtest/gtest.h>

#include <ostream>

#include "timers/TimerRecord.h"

namespace korva {
namespace {

// One row of the reply table: the raw line and what ParseTimerReply must give for each field. An
// empty string is expected wherever the line has no matching token.
struct ReplyCase {
    const char* line;
    int index;
    const char* time;
    const char* date;
    const char* state;
    const char* beam;
    bool active;
    // Makes gtest name a failing case by its quoted line instead of dumping the struct's bytes.
    friend void PrintTo(const ReplyCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }
};

class ParseTimerReplyTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ParseTimerReplyTest, ReadsTokensInOrder) {
    const ReplyCase& c = GetParam();
    const auto reply = ParseTimerReply(c.line);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->index, c.index);
    EXPECT_EQ(reply->time, c.time);
    EXPECT_EQ(reply->date, c.date);
    EXPECT_EQ(reply->state, c.state);
    EXPECT_EQ(reply->beam, c.beam);
    EXPECT_EQ(reply->active, c.active);
}

// Worked example from the first row: "T3" gives index 3, "AN" gives inactive, "XSL" gives state
// "SL", "BF" gives beam "F", and the H, M and S tokens join into "H06 M30 S00". With no D, N or Y
// tokens, the date stays empty.
INSTANTIATE_TEST_SUITE_P(
    Replies, ParseTimerReplyTest,
    ::testing::Values(
        ReplyCase{"?TIMR T3 AN XSL BF H06 M30 S00 ACK", 3, "H06 M30 S00", "", "SL", "F", false},
        ReplyCase{"?TIMR T1 AY XRN50 BM H10 M16 S23 D01 N02 Y2008 ACK", 1, "H10 M16 S23",
                  "D01 N02 Y2008", "RN50", "M", true},
        // The answer to a write reads the same way.
        ReplyCase{"/TIMR T2 AN XOF BM H07 M00 S00 ACK", 2, "H07 M00 S00", "", "OF", "M", false},
        // The year is the last text of the line: no blank ends it, so its value is empty.
        ReplyCase{"ACK ?TIMR T1 AY XRN50 BM H10 M16 S23 D01 N02 Y2008", 1, "H10 M16 S23",
                  "D01 N02 Y", "RN50", "M", true},
        // Only "Y" means active; a missing token gives an empty value and the rest still reads.
        ReplyCase{"?TIMR T4 Ay XOF H01 M02 S03 ACK", 4, "H01 M02 S03", "", "OF", "", false},
        ReplyCase{"?TIMR T5 ACK", 5, "H M S", "", "", "", false},
        // Without the "T" token nothing after it is read at all.
        ReplyCase{"?TIMR AY XOF BM H07 M00 S00 ACK", -1, "H M S", "", "", "", false},
        // "T9" is read; it is the store that refuses it.
        ReplyCase{"?TIMR T9 AY XOF BM H07 M00 S00 ACK", 9, "H07 M00 S00", "", "OF", "M", true}));

// A value comes back only when the line carries a TIMR command and an ACK. A reply without ACK,
// one answered with ERR, another command's reply and an empty line all give none.
TEST(ParseTimerReplyTest, NeedsTimrAndAck) {
    EXPECT_FALSE(ParseTimerReply("?TIMR T2 AY XOF BM H07 M00 S00").has_value());
    EXPECT_FALSE(ParseTimerReply("?TIMR T2 ERR").has_value());
    EXPECT_FALSE(ParseTimerReply("?STAT MDOF ACK").has_value());
    EXPECT_FALSE(ParseTimerReply("").has_value());
}

// StoreTimerReply files a parsed reply under records[index], fills level from the state and sets
// modified.
TEST(StoreTimerReplyTest, FillsItsRecordAndKeepsTheDateWithoutDateTokens) {
    TimerTable records = InitialTimerTable();
    ASSERT_TRUE(StoreTimerReply(*ParseTimerReply("?TIMR T1 AY XRN50 BM H10 M16 S23 D01 N02 "
                                                 "Y2008 ACK"),
                                records));
    const TimerRecord& one = records[1];
    EXPECT_EQ(one.index, 1);
    EXPECT_EQ(one.date, "D01 N02 Y2008");
    EXPECT_EQ(one.level, 50);
    EXPECT_TRUE(one.active);
    EXPECT_TRUE(one.modified);

    ASSERT_TRUE(StoreTimerReply(*ParseTimerReply("/TIMR T1 AN XSL BF H06 M30 S00 ACK"), records));
    // The second reply has no D, N or Y tokens, so the stored date survives while time, state,
    // level, beam and active are replaced.
    EXPECT_EQ(one.date, "D01 N02 Y2008");
    EXPECT_EQ(one.time, "H06 M30 S00");
    EXPECT_EQ(one.state, "SL");
    // "SL" does not start with "RN", so LevelOfState gives -1.
    EXPECT_EQ(one.level, -1);
    EXPECT_EQ(one.beam, "F");
    EXPECT_FALSE(one.active);
}

// Here T7 is refused, while records[6] is filled in a later test, so the usable indices run from 0
// to 6. A missing "T" token reads as -1 and is refused the same way.
TEST(StoreTimerReplyTest, IndexOutsideTheTableStoresNothing) {
    const TimerTable initial = InitialTimerTable();
    for (const char* line :
         {"?TIMR T9 AY XRN50 BF H10 M16 S23 ACK", "?TIMR AY XRN50 BF H10 ACK",
          "?TIMR T-1 AY XRN50 BF H10 M16 S23 ACK", "?TIMR T7 AY XRN50 BF H10 M16 S23 ACK"}) {
        // Each line starts from a fresh copy, so one refused store cannot hide a write made by
        // another.
        TimerTable records = initial;
        EXPECT_FALSE(StoreTimerReply(*ParseTimerReply(line), records)) << line;
        // Every record is checked, not just the indexed one: an initial record has state "OF" and
        // is unmodified, so any write anywhere would show.
        for (const TimerRecord& r : records) {
            EXPECT_EQ(r.state, "OF") << line;
            EXPECT_FALSE(r.modified) << line;
        }
    }
}

// Digits after "RN" make the level, so "RN" alone gives 0 and "RN007" gives 7. Any other state,
// the empty one included, gives -1.
TEST(LevelOfStateTest, NumberAfterRn) {
    EXPECT_EQ(LevelOfState("RN50"), 50);
    EXPECT_EQ(LevelOfState("RN"), 0);
    EXPECT_EQ(LevelOfState("RN007"), 7);
    EXPECT_EQ(LevelOfState("OF"), -1);
    EXPECT_EQ(LevelOfState(""), -1);
}

// The initial record 0 writes zeros for its time and sends no date even with the version flag. The
// key is the command's "/TIMR T<n>" prefix.
TEST(BuildTimerCommandTest, InitialStartupRecordNeverSendsDaily) {
    const TimerTable records = InitialTimerTable();
    const TimerCommand out = BuildTimerCommand(records[0], true);
    EXPECT_EQ(out.command, "/TIMR T0 AN XOF BM H00 M00 S00");
    EXPECT_EQ(out.key, "/TIMR T0");
}

// The date is appended only when the flag is true and the date is not "daily"; otherwise the
// command stops after the time.
TEST(BuildTimerCommandTest, DateOnlyWithTheVersionFlag) {
    TimerRecord r;
    r.index = 1;
    r.active = true;
    r.state = "RN50";
    r.level = 50;
    r.beam = "M";
    r.time = "H10 M16 S23";
    r.date = "D01 N02 Y2008";
    EXPECT_EQ(BuildTimerCommand(r, true).command, "/TIMR T1 AY XRN50 BM H10 M16 S23 D01 N02 Y2008");
    EXPECT_EQ(BuildTimerCommand(r, true).key, "/TIMR T1");
    EXPECT_EQ(BuildTimerCommand(r, false).command, "/TIMR T1 AY XRN50 BM H10 M16 S23");
    r.date = "daily";
    EXPECT_EQ(BuildTimerCommand(r, true).command, "/TIMR T1 AY XRN50 BM H10 M16 S23");
}

// Tokens are kept as the head sent them: "H7" stays unpadded and comes back out unchanged.
TEST(BuildTimerCommandTest, WritesBackTheHeadsOwnForm) {
    TimerTable records = InitialTimerTable();
    StoreTimerReply(*ParseTimerReply("?TIMR T6 AY XRN5 BF H7 M3 S0 D1 N2 Y2030 ACK"), records);
    EXPECT_EQ(BuildTimerCommand(records[6], true).command,
              "/TIMR T6 AY XRN5 BF H7 M3 S0 D1 N2 Y2030");
}

// "!TIMR" is found anywhere in the line, and the number is read from the character just after the
// separator. A second blank there, or a line that ends at "!TIMR", gives 0; a line without "!TIMR"
// gives no value.
TEST(TimerEventNumberTest, NumberAfterTheSeparator) {
    EXPECT_EQ(TimerEventNumber("!TIMR 3 "), 3);
    EXPECT_EQ(TimerEventNumber("!TIMR 3"), 3);
    EXPECT_EQ(TimerEventNumber("xx!TIMR 12 ACK"), 12);
    EXPECT_EQ(TimerEventNumber("!TIMR  3 "), 0);  // no number right after the separator
    EXPECT_EQ(TimerEventNumber("!TIMR"), 0);
    EXPECT_FALSE(TimerEventNumber("?TIMR T3 ACK").has_value());
}

// TimerTokenValue skips leading blanks, takes an optional sign, then reads digits up to the first
// non-digit, so "  42x" gives 42. No digits gives 0.
TEST(TimerTokenValueTest, LeadingBlanksSignDigits) {
    EXPECT_EQ(TimerTokenValue("  42x"), 42);
    EXPECT_EQ(TimerTokenValue("-7"), -7);
    EXPECT_EQ(TimerTokenValue("+7"), 7);
    EXPECT_EQ(TimerTokenValue("x1"), 0);
    EXPECT_EQ(TimerTokenValue(""), 0);
    // Twenty nines overflow int, and the result clamps to the int limits instead of wrapping.
    EXPECT_EQ(TimerTokenValue("99999999999999999999"), 2147483647);
    EXPECT_EQ(TimerTokenValue("-99999999999999999999"), -2147483647 - 1);
}

}  // namespace
}  // namespace korva
