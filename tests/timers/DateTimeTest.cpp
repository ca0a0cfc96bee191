// The clock's date-time value: which parts make a real date, arithmetic across month and year
// ends, and that an invalid value stays invalid instead of turning into some other date.
#include <gtest/gtest.h>

#include "widgets/DateTime.h"

namespace korva {
namespace {

// One row of the table: the six parts handed to FromParts and whether together they make a real
// date-time.
struct PartsCase {
    int year, month, day, hour, minute, second;
    bool valid;
};

class DateTimeValidity : public ::testing::TestWithParam<PartsCase> {};

// A valid value gives back each part unchanged. An invalid one reads -1 from Year and Hour instead
// of some rolled-over neighbouring date.
TEST_P(DateTimeValidity, ImpossiblePartsGiveAnInvalidValue) {
    const PartsCase& c = GetParam();
    const DateTime value = DateTime::FromParts(c.year, c.month, c.day, c.hour, c.minute, c.second);
    EXPECT_EQ(value.IsValid(), c.valid);
    if (c.valid) {
        EXPECT_EQ(value.Year(), c.year);
        EXPECT_EQ(value.Month(), c.month);
        EXPECT_EQ(value.Day(), c.day);
        EXPECT_EQ(value.Hour(), c.hour);
        EXPECT_EQ(value.Minute(), c.minute);
        EXPECT_EQ(value.Second(), c.second);
    } else {
        EXPECT_EQ(value.Year(), -1);
        EXPECT_EQ(value.Hour(), -1);
    }
}

// The leap rule: 2008 and 2000 have a 29 February, but 2007 and 1900 do not (1900 is divisible by
// 100 and not by 400). Years run from 100 to 9999, so 99 and 10000 fail. Hour 24, minute 60,
// second 60 and hour -1 all fall outside their ranges.
INSTANTIATE_TEST_SUITE_P(
    Parts, DateTimeValidity,
    ::testing::Values(
        PartsCase{2003, 9, 8, 23, 58, 59, true}, PartsCase{2008, 2, 29, 0, 0, 0, true},
        PartsCase{2007, 2, 29, 0, 0, 0, false}, PartsCase{2000, 2, 29, 12, 0, 0, true},
        PartsCase{1900, 2, 29, 12, 0, 0, false}, PartsCase{2007, 2, 31, 0, 0, 0, false},
        PartsCase{2007, 13, 1, 0, 0, 0, false}, PartsCase{2007, 0, 1, 0, 0, 0, false},
        PartsCase{2007, 1, 0, 0, 0, 0, false}, PartsCase{2007, 1, 1, 24, 0, 0, false},
        PartsCase{2007, 1, 1, 0, 60, 0, false}, PartsCase{2007, 1, 1, 0, 0, 60, false},
        PartsCase{2007, 1, 1, -1, 0, 0, false}, PartsCase{100, 1, 1, 0, 0, 0, true},
        PartsCase{99, 12, 31, 0, 0, 0, false}, PartsCase{9999, 12, 31, 23, 59, 59, true},
        PartsCase{10000, 1, 1, 0, 0, 0, false}));

// A default-constructed value is valid, not empty, and sits at midnight on 1899-12-30.
TEST(DateTime, ZeroValueIsTheLastDaysOf1899) {
    const DateTime zero;
    EXPECT_TRUE(zero.IsValid());
    EXPECT_EQ(zero, DateTime::FromParts(1899, 12, 30, 0, 0, 0));
}

// Spans count seconds. One second after 2003-12-31 23:59:59 carries through day, month and year at
// once. Subtraction is signed: an earlier day minus the next gives -86400, that is -24*3600.
TEST(DateTime, SpansCarryAcrossDayMonthAndYearEnds) {
    const DateTime before = DateTime::FromParts(2003, 12, 31, 23, 59, 59);
    const DateTime after = before + DateTimeSpan{1};
    EXPECT_EQ(after, DateTime::FromParts(2004, 1, 1, 0, 0, 0));
    EXPECT_EQ((after - before).seconds, 1);
    // 2008 is a leap year, so one second back from 1 March lands on 29 February.
    EXPECT_EQ(DateTime::FromParts(2008, 3, 1, 0, 0, 0) + DateTimeSpan{-1},
              DateTime::FromParts(2008, 2, 29, 23, 59, 59));
    EXPECT_EQ((DateTime::FromParts(2003, 9, 8, 0, 0, 0) - DateTime::FromParts(2003, 9, 9, 0, 0, 0))
                  .seconds,
              -86400);
}

// Any invalid operand makes the result invalid, including a span built with false as its second
// field.
TEST(DateTime, InvalidnessPropagates) {
    const DateTime invalid = DateTime::Invalid();
    const DateTime valid = DateTime::FromParts(2003, 9, 8, 1, 2, 3);
    EXPECT_FALSE((invalid + DateTimeSpan{1}).IsValid());
    EXPECT_FALSE((valid + DateTimeSpan{1, false}).IsValid());
    EXPECT_FALSE((invalid - valid).valid);
    EXPECT_FALSE((valid - invalid).valid);
    EXPECT_FALSE(valid.WithTimeOf(invalid).IsValid());
    EXPECT_FALSE(invalid.WithTimeOf(valid).IsValid());
    // Leaving the calendar's range is no wrap-around.
    EXPECT_FALSE((DateTime::FromParts(9999, 12, 31, 23, 59, 59) + DateTimeSpan{1}).IsValid());
    EXPECT_FALSE((valid + DateTimeSpan{INT64_MAX}).IsValid());
    EXPECT_FALSE((valid + DateTimeSpan{INT64_MIN}).IsValid());
}

// WithTimeOf keeps the receiver's date and takes only the argument's time. An out-of-range time of
// day makes the whole value invalid.
TEST(DateTime, CombinesOneValuesDateWithAnothersTime) {
    const DateTime date = DateTime::FromParts(2007, 12, 24, 1, 1, 1);
    const DateTime time = DateTime::FromParts(2003, 9, 8, 7, 5, 9);
    EXPECT_EQ(date.WithTimeOf(time), DateTime::FromParts(2007, 12, 24, 7, 5, 9));
    EXPECT_EQ(date.WithTimeOfDay(23, 58, 59), DateTime::FromParts(2007, 12, 24, 23, 58, 59));
    EXPECT_FALSE(date.WithTimeOfDay(24, 0, 0).IsValid());
}

// DayOfWeek counts Sunday as 1 through Saturday as 7.
TEST(DateTime, WeekdaysNumberSundayOne) {
    EXPECT_EQ(DateTime::FromParts(2003, 9, 8, 0, 0, 0).DayOfWeek(), 2);    // Monday
    EXPECT_EQ(DateTime::FromParts(2003, 6, 1, 0, 0, 0).DayOfWeek(), 1);    // Sunday
    EXPECT_EQ(DateTime::FromParts(2007, 2, 1, 0, 0, 0).DayOfWeek(), 5);    // Thursday
    EXPECT_EQ(DateTime::FromParts(1899, 12, 30, 0, 0, 0).DayOfWeek(), 7);  // Saturday
    EXPECT_EQ(DateTime::FromParts(100, 1, 1, 0, 0, 0).DayOfWeek(), 6);     // Friday
}

// The local clock is swapped for a fixed function. Setting an empty one afterwards keeps this fake
// from leaking into later tests, and PcNow still answers with a valid value.
TEST(DateTime, ReadsTheInjectableLocalClock) {
    SetLocalClock([] { return LocalTime{2003, 9, 8, 23, 58, 59}; });
    EXPECT_EQ(DateTime::PcNow(), DateTime::FromParts(2003, 9, 8, 23, 58, 59));
    SetLocalClock({});
    EXPECT_TRUE(DateTime::PcNow().IsValid());
}

}  // namespace
}  // namespace korva
