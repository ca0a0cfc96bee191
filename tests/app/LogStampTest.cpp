// The time stamp that starts every line of the Messages log.
#include <gtest/gtest.h>

#include "app/LogStamp.h"

namespace korva {
namespace {

TEST(LogStampTest, Formats) {
    EXPECT_EQ(FormatLogStamp({2007, 8, 8, 9, 5, 1}), "2007-08-08,09:05:01, ");
    EXPECT_EQ(FormatLogStamp({99, 12, 31, 23, 59, 59}), "0099-12-31,23:59:59, ");
    EXPECT_EQ(FormatLogStamp({-2147483647 - 1, -1, 2147483647, 0, 0, 0}),
              "-2147483648--01-2147483647,00:00:00, ");
}

}  // namespace
}  // namespace korva
