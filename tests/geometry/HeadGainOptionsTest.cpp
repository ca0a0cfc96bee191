// The simulated head's start-up gains, which let a demo or test begin with a mirrored
// projection: the options are bounded and the head then answers and keeps those gains.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/headsim/HeadOptions.h"
#include "tools/headsim/HeadSimulator.h"

namespace korva::headsim {
namespace {

TEST(HeadGainOptions, StartGainsAreAnsweredAndBounded) {
    HeadOptions options;
    std::string error;
    ASSERT_TRUE(ParseHeadOptions({"--gain-x", "-127", "--gain-y", "64"}, options, error)) << error;
    HeadSimulator head(options, Moment{0, 0});
    EXPECT_EQ(head.OnLine("?GAIN", Moment{1, 1}), std::vector<std::string>{"?GAIN X-127 Y64 ACK"});
    // A command changes them as usual.
    head.OnLine("!GAINX 10", Moment{2, 2});
    EXPECT_EQ(head.OnLine("?GAIN", Moment{3, 3}), std::vector<std::string>{"?GAIN X10 Y64 ACK"});

    for (const char* bad : {"256", "-256", "x", ""}) {
        HeadOptions rejected;
        EXPECT_FALSE(ParseHeadOptions({"--gain-x", bad}, rejected, error)) << bad;
    }
    EXPECT_NE(HeadHelpText().find("--gain-x -127  ->  ?GAIN X-127 Y255 ACK"), std::string::npos);
}

}  // namespace
}  // namespace korva::headsim
