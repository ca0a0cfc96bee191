// The simulated head's wandering readings (--drift): a random walk per status answer that stays
// near the usual values, repeats for the same seed, and leaves the head as it was without it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tools/headsim/HeadOptions.h"
#include "tools/headsim/HeadSimulator.h"

namespace korva::headsim {
namespace {

Moment At(double seconds) {
    return Moment{seconds, 1700000000 + static_cast<long long>(seconds)};
}

// The status answers of a head in RUN at 50 %, one per second.
std::vector<std::string> StatusAnswers(const std::vector<std::string>& args, int count) {
    HeadOptions options;
    std::string error;
    EXPECT_TRUE(ParseHeadOptions(args, options, error)) << error;
    HeadSimulator head(options, At(0));
    head.OnLine("!RUN 50", At(0));
    std::vector<std::string> answers;
    for (int i = 1; i <= count; ++i) answers.push_back(head.OnLine("?STAT", At(i)).at(0));
    return answers;
}

// The reading after `name` ("NT") in a status answer.
double Reading(const std::string& line, const std::string& name) {
    const auto at = line.find(" " + name);
    EXPECT_NE(at, std::string::npos) << line;
    return std::atof(line.c_str() + at + 1 + name.size());
}

TEST(DriftOption, ReadingsWanderNearHomeAndRepeatForTheSameSeed) {
    const auto answers = StatusAnswers({"--drift", "7"}, 500);
    std::set<std::string> nlo;
    for (const std::string& line : answers) {
        // The layout the panel reads by position stays: four characters per temperature.
        ASSERT_EQ(line.rfind("?STAT MDRN KYON ILON PW", 0), 0u) << line;
        EXPECT_NEAR(Reading(line, "NT"), 25.0, 1.5 + 1e-9) << line;
        EXPECT_NEAR(Reading(line, "DT"), 24.5, 2.0 + 1e-9) << line;
        EXPECT_NEAR(Reading(line, "HT"), 30.5, 4.0 + 0.1 + 1e-9) << line;
        EXPECT_NEAR(Reading(line, "PW"), 250, 10) << line;
        // The current follows the power: 0.5 A and 2.5 A per 500 W.
        EXPECT_NEAR(Reading(line, "DC"), 0.5 + Reading(line, "PW") / 200.0, 0.051) << line;
        nlo.insert(line.substr(line.find(" NT"), 7));
    }
    EXPECT_GT(nlo.size(), 10u);
    EXPECT_EQ(StatusAnswers({"--drift", "7"}, 500), answers);
    EXPECT_NE(StatusAnswers({"--drift", "8"}, 500), answers);
}

TEST(DriftOption, WithoutItTheReadingsStayAndAHeadThatEmitsNothingReadsZeroWatts) {
    for (const std::string& line : StatusAnswers({}, 20))
        EXPECT_EQ(line, "?STAT MDRN KYON ILON PW250 NT25.0 DT24.5 DC01.8 HT30.5 ACK");
    HeadOptions options;
    std::string error;
    ASSERT_TRUE(ParseHeadOptions({"--drift", "3"}, options, error));
    HeadSimulator off(options, At(0));
    for (int i = 1; i <= 50; ++i) {
        const std::string line = off.OnLine("?STAT", At(i)).at(0);
        EXPECT_NE(line.find(" PW000 "), std::string::npos) << line;
        EXPECT_NE(line.find(" DC00.0 "), std::string::npos) << line;
    }
    for (const char* bad : {"-1", "x", "2147483648", ""}) {
        HeadOptions refused;
        EXPECT_FALSE(ParseHeadOptions({"--drift", bad}, refused, error)) << bad;
    }
    EXPECT_NE(HeadHelpText().find("--drift SEED"), std::string::npos);
}

}  // namespace
}  // namespace korva::headsim
