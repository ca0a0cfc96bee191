// Numbers in the head's replies that do not fit their type: the readers show the largest value
// (or the text as sent, where the text is shown), never a wrapped one.
#include <gtest/gtest.h>

#include <string>

#include "errors/ErrorHistory.h"
#include "status/StatusReader.h"
#include "tests/status/FakeStatusDisplay.h"

namespace korva {
namespace {

TEST(HeadNumbersTest, AbsurdHourCountersShowTheLargestCounterNotAWrappedOne) {
    testing::FakeStatusDisplay display;
    CStatusReader reader(display);
    // B: fits easily; T: more than 32 bits; L: more than 64 bits; P: a sign is no digit.
    reader.ReadHoursReport("?WORK B99999999999 T4294967296 L99999999999999999999999 P-7200 ACK");
    EXPECT_EQ(display.hours[HourField::General], "27777777h:46min");
    EXPECT_EQ(display.hours[HourField::Standby], "1193046h:28min");
    // LONG_MAX seconds.
    EXPECT_EQ(display.hours[HourField::Laser], "2562047788015215h:30min");
    EXPECT_EQ(display.hours[HourField::Power], "0h:0min");
}

TEST(HeadNumbersTest, ErrorCountIsShownAsTheHeadSentIt) {
    for (const char* count : {"99999999999", "4294967296", "18446744073709551616", "-1"}) {
        ErrorHistory history;
        ASSERT_TRUE(history.OnErrorOutput(std::string("EO") + count + " DI0002 TE0000"));
        EXPECT_EQ(history.ErrorCount(), count);
        EXPECT_TRUE(history.Marks().IsMarked(1, 0)) << count;  // Diode: no current
    }
}

}  // namespace
}  // namespace korva
