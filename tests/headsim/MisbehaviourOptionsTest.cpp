// The simulated head's misbehaviour on request: the options read, a flood at its rate that
// stops, noise that never makes a line and silences the answers, and a numbered error history.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/headsim/HeadOptions.h"
#include "tools/headsim/HeadSimulator.h"

namespace korva::headsim {
namespace {

Moment At(double seconds) {
    return Moment{seconds, 1700000000 + static_cast<long long>(seconds)};
}

HeadOptions Parsed(const std::vector<std::string>& args) {
    HeadOptions options;
    std::string error;
    EXPECT_TRUE(ParseHeadOptions(args, options, error)) << error;
    return options;
}

int CountFlood(const std::vector<std::string>& lines) {
    int count = 0;
    for (const std::string& line : lines) count += line.rfind("?STAT MDRN", 0) == 0;
    return count;
}

TEST(MisbehaviourOptions, AreReadAndBadValuesRefused) {
    const HeadOptions o = Parsed({"--flood", "16", "--flood-after", "2", "--flood-for", "10",
                                  "--noise-after", "5", "--hangup-after", "3", "--return-after",
                                  "4", "--history", "300", "--line-rate", "960"});
    EXPECT_EQ(o.floodPerSecond, 16);
    EXPECT_EQ(o.floodAfter, 2);
    EXPECT_EQ(o.floodFor, 10);
    EXPECT_EQ(o.noiseAfter, 5);
    EXPECT_EQ(o.hangupAfter, 3);
    EXPECT_EQ(o.returnAfter, 4);
    EXPECT_EQ(o.historyLines, 300);
    EXPECT_EQ(o.lineRate, 960);
    EXPECT_EQ(Parsed({"--noise"}).noiseAfter, 0);

    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--flood", "0"},
                                                {"--flood", "20000"},
                                                {"--history", "-1"},
                                                {"--history", "x"},
                                                {"--line-rate", "5"},
                                                {"--hangup-after", "-2"},
                                                {"--return-after"}}) {
        HeadOptions options;
        std::string error;
        EXPECT_FALSE(ParseHeadOptions(bad, options, error)) << bad[0];
        EXPECT_FALSE(error.empty());
    }
    const std::string help = HeadHelpText();
    for (const char* option :
         {"--flood N", "--flood-after", "--flood-for", "--noise ", "--noise-after",
          "--hangup-after", "--return-after", "--history N", "--line-rate B"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

TEST(MisbehaviourOptions, FloodRunsAtItsRateAndStops) {
    HeadSimulator head(Parsed({"--flood", "16", "--flood-after", "2", "--flood-for", "10"}), At(0));
    EXPECT_EQ(CountFlood(head.Poll(At(1.9))), 0);
    std::vector<std::string> lines = head.Poll(At(2));
    EXPECT_EQ(CountFlood(lines), 1);
    int total = 1;
    for (double t = 2.1; t < 20; t += 0.1) total += CountFlood(head.Poll(At(t)));
    EXPECT_EQ(total, 10 * 16 + 1);
    // Neighbouring lines differ (so they do not coalesce), and each is a report a panel reads.
    HeadSimulator again(Parsed({"--flood", "16"}), At(0));
    lines = again.Poll(At(1));
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[0], "?STAT MDRN KYON ILON PW500 NT25.0 DT24.5 DC03.0 HT20.0 ACK");
    EXPECT_EQ(lines[1], "?STAT MDRN KYON ILON PW500 NT25.0 DT24.5 DC03.0 HT20.1 ACK");
    // The head's own state is not what the flood claims.
    EXPECT_EQ(again.OnLine("?STAT", At(1)).at(0).rfind("?STAT MDOF", 0), 0u);
}

TEST(MisbehaviourOptions, NoiseNeverEndsALineAndSilencesTheAnswers) {
    HeadSimulator head(Parsed({"--noise-after", "1", "--flood", "16"}), At(0));
    EXPECT_TRUE(head.Noise(At(0.5)).empty());
    EXPECT_FALSE(head.OnLine("?STAT", At(0.5)).empty());
    std::string noise;
    for (double t = 1; t <= 6; t += 0.05) noise += head.Noise(At(t));
    EXPECT_GE(noise.size(), 900u);
    EXPECT_EQ(noise.find('\r'), std::string::npos);
    EXPECT_TRUE(head.OnLine("?STAT", At(6)).empty());
    EXPECT_TRUE(head.Poll(At(6)).empty());  // not even the flood
}

TEST(MisbehaviourOptions, HistoryLinesAreNumberedAndCycleThroughTheFaults) {
    HeadSimulator head(Parsed({"--history", "47"}), At(0));
    const std::vector<std::string> lines = head.OnLine("/EO D", At(1));
    ASSERT_EQ(lines.size(), 48u);
    EXPECT_EQ(lines[0], "/EO D ACK");
    EXPECT_EQ(lines[1], "EO1 DI0001 TE0000 NL0000 HS0000 RT0000");
    EXPECT_EQ(lines[2], "EO2 DI0000 TE0001 NL0000 HS0000 RT0000");
    EXPECT_EQ(lines[6], "EO6 DI0002 TE0000 NL0000 HS0000 RT0000");
    EXPECT_EQ(lines[45], "EO45 DI0000 TE0000 NL0000 HS0000 RT0200");
    EXPECT_EQ(lines[46], "EO46 DI0001 TE0000 NL0000 HS0000 RT0000");
    EXPECT_EQ(lines[47], "EO47 DI0000 TE0001 NL0000 HS0000 RT0000");
}

}  // namespace
}  // namespace korva::headsim
