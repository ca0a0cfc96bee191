// The time stamp that starts every line of the Messages log.
#include <gtest/gtest.h>

#include "head/LogStamp.h"

namespace korva {
namespace {

TEST(LogStampTest, Formats) {
    EXPECT_EQ(FormatLogStamp({2007, 8, 8, 9, 5, 1}), "2007-08-08,09:05:01, ");
    EXPECT_EQ(FormatLogStamp({99, 12, 31, 23, 59, 59}), "0099-12-31,23:59:59, ");
    EXPECT_EQ(FormatLogStamp({-2147483647 - 1, -1, 2147483647, 0, 0, 0}),
              "-2147483648--01-2147483647,00:00:00, ");
    // The edges of the ordinary range, and just past them.
    EXPECT_EQ(FormatLogStamp({0, 0, 0, 0, 0, 0}), "0000-00-00,00:00:00, ");
    EXPECT_EQ(FormatLogStamp({9999, 99, 99, 99, 99, 99}), "9999-99-99,99:99:99, ");
    EXPECT_EQ(FormatLogStamp({10000, 1, 2, 3, 4, 5}), "10000-01-02,03:04:05, ");
    EXPECT_EQ(FormatLogStamp({2026, 12, 15, 10, 100, -1}), "2026-12-15,10:100:-01, ");
}

}  // namespace
}  // namespace korva
