// The simulated head's misbehaviour on request: the options read, a flood at its rate that
// stops, noise that never makes a line and silences the answers, and a numbered error history;
// for a long hostile run, garbage between answered lines, over-long lines, storms of refusals
// and a line pulled again and again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/headsim/HeadOptions.h"
#include "tools/headsim/HeadSimulator.h"

namespace korva::headsim {
namespace {

// Builds a Moment whose first field is the exact seconds and whose second adds the whole seconds
// to a fixed base; At(2.5) gives {2.5, base + 2}, since the cast truncates.
Moment At(double seconds) {
    return Moment{seconds, 1700000000 + static_cast<long long>(seconds)};
}

// A parse failure is recorded as a non-fatal failure carrying the parser's message, and the
// options are still returned, so the calling test goes on and reports its own mismatches too.
HeadOptions Parsed(const std::vector<std::string>& args) {
    HeadOptions options;
    std::string error;
    EXPECT_TRUE(ParseHeadOptions(args, options, error)) << error;
    return options;
}

// rfind with start 0 only matches at the front, so this is a prefix test; the bool adds 0 or 1 per
// line.
int CountFlood(const std::vector<std::string>& lines) {
    int count = 0;
    for (const std::string& line : lines) count += line.rfind("?STAT MDRN", 0) == 0;
    return count;
}

// Each value is checked after being given as its own argument; then every refused case must both
// fail and leave an error message, and the help text must name each option.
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
    // A bare --noise takes no value and starts the noise at once.
    EXPECT_EQ(Parsed({"--noise"}).noiseAfter, 0);

    // Refused cases: a zero or very large flood, a negative or non-numeric history, a line rate of
    // 5, a negative hangup delay, and --return-after with its value missing.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--flood", "0"},
                                                {"--flood", "20000"},
                                                {"--history", "-1"},
                                                {"--history", "x"},
                                                {"--line-rate", "5"},
                                                {"--hangup-after", "-2"},
                                                {"--return-after"}}) {
        HeadOptions options;
        std::string error;
        // Only bad[0] is streamed because the last case has a single element.
        EXPECT_FALSE(ParseHeadOptions(bad, options, error)) << bad[0];
        EXPECT_FALSE(error.empty());
    }
    const std::string help = HeadHelpText();
    // The trailing space in "--noise " keeps the match from being satisfied by "--noise-after"
    // alone.
    for (const char* option :
         {"--flood N", "--flood-after", "--flood-for", "--noise ", "--noise-after",
          "--hangup-after", "--return-after", "--history N", "--line-rate B"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

// The flood starts at 2 s and runs 10 s at 16 lines a second: nothing at 1.9, one line at exactly
// 2, and 160 more before it stops.
TEST(MisbehaviourOptions, FloodRunsAtItsRateAndStops) {
    HeadSimulator head(Parsed({"--flood", "16", "--flood-after", "2", "--flood-for", "10"}), At(0));
    EXPECT_EQ(CountFlood(head.Poll(At(1.9))), 0);
    std::vector<std::string> lines = head.Poll(At(2));
    EXPECT_EQ(CountFlood(lines), 1);
    int total = 1;
    // Polling goes on well past 12 s, so any line after the flood's end would push the total over
    // 161.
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

// Noise begins at 1 s; before that the head still answers.
TEST(MisbehaviourOptions, NoiseNeverEndsALineAndSilencesTheAnswers) {
    HeadSimulator head(Parsed({"--noise-after", "1", "--flood", "16"}), At(0));
    EXPECT_TRUE(head.Noise(At(0.5)).empty());
    EXPECT_FALSE(head.OnLine("?STAT", At(0.5)).empty());
    std::string noise;
    for (double t = 1; t <= 6; t += 0.05) noise += head.Noise(At(t));
    // Five seconds of noise sampled every 0.05 s must add up to at least 900 bytes.
    EXPECT_GE(noise.size(), 900u);
    EXPECT_EQ(noise.find('\r'), std::string::npos);
    // Once noise has begun, both answers and flood lines stop.
    EXPECT_TRUE(head.OnLine("?STAT", At(6)).empty());
    EXPECT_TRUE(head.Poll(At(6)).empty());  // not even the flood
}

// A history of 47 answers "/EO D" with its acknowledgement followed by 47 numbered entries;
// entries 46 and 47 equal entries 1 and 2 apart from their numbers, so the faults repeat after 45
// entries.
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

// The hostile-run options are read the same way; --hangup-every is refused without --return-after,
// when the return is not shorter than the period, and when both are zero.
TEST(MisbehaviourOptions, HostileRunOptionsAreReadAndBadValuesRefused) {
    const HeadOptions o =
        Parsed({"--garbage", "50", "--long-line", "1048576", "--long-line-after", "90",
                "--long-line-every", "600", "--err-storm", "40", "--err-storm-every", "45",
                "--hangup-every", "60", "--return-after", "5"});
    EXPECT_EQ(o.garbagePerSecond, 50);
    EXPECT_EQ(o.longLineBytes, 1048576);
    EXPECT_EQ(o.longLineAfter, 90);
    EXPECT_EQ(o.longLineEvery, 600);
    EXPECT_EQ(o.errStormLines, 40);
    EXPECT_EQ(o.errStormEvery, 45);
    EXPECT_EQ(o.hangupEvery, 60);

    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--garbage", "0"},
                                                {"--garbage", "x"},
                                                {"--long-line", "0"},
                                                {"--long-line", "-5"},
                                                {"--long-line-every", "0"},
                                                {"--err-storm", "0"},
                                                {"--err-storm-every", "0"},
                                                {"--hangup-every", "60"},  // no --return-after
                                                {"--hangup-every", "60", "--return-after", "60"},
                                                {"--hangup-every", "0", "--return-after", "0"}}) {
        HeadOptions options;
        std::string error;
        // Every case here has at least two elements, so bad[1] is in range.
        EXPECT_FALSE(ParseHeadOptions(bad, options, error)) << bad[0] << " " << bad[1];
        EXPECT_FALSE(error.empty());
    }
    const std::string help = HeadHelpText();
    for (const char* option :
         {"--garbage N", "--long-line BYTES", "--long-line-after", "--long-line-every",
          "--err-storm N", "--err-storm-every", "--hangup-every S"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

// With --garbage 100 each burst is exactly 100 bytes and carries no carriage return, so it never
// completes a line.
TEST(MisbehaviourOptions, GarbageComesInBurstsAtItsRateOnNoBeatWhileTheHeadKeepsAnswering) {
    HeadSimulator head(Parsed({"--garbage", "100", "--flood", "2"}), At(0));
    EXPECT_TRUE(head.Garbage(At(0.9)).empty()) << "the first burst after a second";
    std::string garbage;
    std::vector<double> bursts;
    // Garbage is sampled every 0.01 s for 100 s; while fewer than 20 bursts have been seen, "?LEV"
    // must still get an answer at every sample.
    for (double t = 1.0; t <= 100; t += 0.01) {
        const std::string burst = head.Garbage(At(t));
        if (!burst.empty()) {
            EXPECT_EQ(burst.size(), 100u) << t;
            bursts.push_back(t);
        }
        garbage += burst;
        if (bursts.size() < 20) {
            EXPECT_FALSE(head.OnLine("?LEV", At(t)).empty()) << t;
        }
    }
    EXPECT_EQ(garbage.find('\r'), std::string::npos);
    // About one a second ...
    EXPECT_GE(bursts.size(), 85u);
    EXPECT_LE(bursts.size(), 115u);
    // ... but not on a beat: a panel that retries every second must not meet a burst each time.
    double shortest = 10, longest = 0;
    for (size_t i = 1; i < bursts.size(); ++i) {
        shortest = std::min(shortest, bursts[i] - bursts[i - 1]);
        longest = std::max(longest, bursts[i] - bursts[i - 1]);
    }
    // Gaps both under 0.7 s and over 1.3 s show that the bursts drift rather than keep a steady
    // beat.
    EXPECT_LT(shortest, 0.7);
    EXPECT_GT(longest, 1.3);
    // Poll was never called before, so everything the flood owes since 0 comes at once: one line
    // at 0 plus 2 a second for 10 seconds gives 21.
    EXPECT_EQ(CountFlood(head.Poll(At(10))), 21);
    // Without the option there is none.
    HeadSimulator quiet(Parsed({}), At(0));
    EXPECT_TRUE(quiet.Garbage(At(10)).empty());
}

TEST(MisbehaviourOptions, LongLinesComeWhenDueAndOncePerOccasion) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::pair<double, long>> due;  // moment, length due then
    };
    // With no --long-line-after the first long line is due at 60 s and only once. With after 5 and
    // every 10 it is due at 5, 15, 25 and so on, once per occasion: 15.1 gives 0. The occasions up
    // to 45 that went unasked yield a single line at 47, and 50 gives 0.
    const Case cases[] = {
        {{"--long-line", "1000"}, {{59.9, 0}, {60, 1000}, {61, 0}, {6000, 0}}},
        {{"--long-line", "7", "--long-line-after", "5", "--long-line-every", "10"},
         {{4, 0}, {5, 7}, {14.9, 0}, {15, 7}, {15.1, 0}, {47, 7}, {50, 0}, {55, 7}}},
        {{}, {{0, 0}, {1e6, 0}}},
    };
    for (const Case& c : cases) {
        HeadSimulator head(Parsed(c.args), At(0));
        for (const auto& [when, length] : c.due)
            EXPECT_EQ(head.LongLineDue(At(when)), length) << when;
    }
}

// Three numbered ERR lines are due every 10 s; a storm asked for late, at 20.5, still comes whole.
TEST(MisbehaviourOptions, ErrStormsComeInBurstsAtTheirPeriod) {
    HeadSimulator head(Parsed({"--err-storm", "3", "--err-storm-every", "10"}), At(0));
    auto storms = [](const std::vector<std::string>& lines) {
        std::vector<std::string> errs;
        for (const std::string& line : lines)
            if (line.rfind("ERR", 0) == 0) errs.push_back(line);
        return errs;
    };
    EXPECT_TRUE(storms(head.Poll(At(9.9))).empty());
    EXPECT_EQ(storms(head.Poll(At(10))),
              (std::vector<std::string>{"ERR STORM 1", "ERR STORM 2", "ERR STORM 3"}));
    EXPECT_TRUE(storms(head.Poll(At(19.9))).empty());
    EXPECT_EQ(storms(head.Poll(At(20.5))).size(), 3u);
    // Answers go on between storms.
    EXPECT_EQ(head.OnLine("?LEV", At(21)).at(0).rfind("?LEV L", 0), 0u);
}

// LineUnplugged takes plain seconds. With every 60 and return 5, the line is pulled from each
// multiple of 60 until 5 s later, so it is pulled at 1800. --hangup-after moves the first pull to
// 10, and then the pulls fall at 70, 130 and so on.
TEST(MisbehaviourOptions, RepeatedPullsFollowTheirSchedule) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::pair<double, bool>> pulled;  // moment, line pulled then
    };
    const Case cases[] = {
        {{"--hangup-every", "60", "--return-after", "5"},
         {{0, false},
          {59.9, false},
          {60, true},
          {64.9, true},
          {65, false},
          {119.9, false},
          {120, true},
          {124, true},
          {125.1, false},
          {1800, true}}},
        {{"--hangup-every", "60", "--return-after", "5", "--hangup-after", "10"},
         {{9, false}, {10, true}, {15.1, false}, {70, true}, {76, false}}},
        // The single pull of --hangup-after is the loop's own; no schedule.
        {{"--hangup-after", "10", "--return-after", "5"}, {{10, false}, {12, false}}},
    };
    for (const Case& c : cases) {
        HeadSimulator head(Parsed(c.args), At(0));
        for (const auto& [when, pulled] : c.pulled)
            EXPECT_EQ(head.LineUnplugged(when), pulled) << c.args[0] << " at " << when;
    }
}

}  // namespace
}  // namespace korva::headsim
