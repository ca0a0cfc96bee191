// The servers' log under a flood, on a clock the test sets: one line and then a count a minute
// per kind of event, a few lines a second in all, notices through a spent budget, and every
// event accounted for in some line.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "remote/LogLimiter.h"

namespace korva {
namespace {

using rpc::LogLimiter;
using namespace std::chrono_literals;

class LimitedLog : public ::testing::Test {
protected:
    void At(LogLimiter::Clock::duration since) { now = start + since; }
    void Refused(const std::string& host) {
        log.Event("refused " + host, "refused a call from " + host, "calls refused from " + host);
    }
    // Each line with the time it was written.
    std::vector<std::pair<LogLimiter::Clock::duration, std::string>> written;
    const LogLimiter::Clock::time_point start{std::chrono::hours(1)};
    LogLimiter::Clock::time_point now = start;
    LogLimiter log{[this](const std::string& line) { written.emplace_back(now - start, line); },
                   LogLimiter::Limits{}, [this] { return now; }};

    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const auto& entry : written) lines.push_back(entry.second);
        return lines;
    }
};

TEST_F(LimitedLog, AFloodOfOneKindIsOneLineThenACountEachMinute) {
    for (int i = 0; i < 3000; ++i) {
        At(i * 100ms / 3000);
        Refused("10.0.0.9");
    }
    EXPECT_EQ(Lines(), std::vector<std::string>{"refused a call from 10.0.0.9"});
    At(59s);
    log.Tick();
    EXPECT_EQ(written.size(), 1u) << "the count waits for its minute";
    At(60s);
    log.Tick();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[1].second, "2999 calls refused from 10.0.0.9 in the last 60 s");

    // While it goes on, one count a minute; a quiet minute ends the spell, and the next event
    // is written as news again.
    for (int s = 61; s < 120; ++s) {
        At(std::chrono::seconds(s));
        Refused("10.0.0.9");
        log.Tick();
    }
    At(120s);
    log.Tick();
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[2].second, "59 calls refused from 10.0.0.9 in the last 60 s");
    At(180s);
    log.Tick();
    EXPECT_EQ(written.size(), 3u);
    At(181s);
    Refused("10.0.0.9");
    ASSERT_EQ(written.size(), 4u);
    EXPECT_EQ(written[3].second, "refused a call from 10.0.0.9");
}

// How many events a line stands for: 1 for an event's own line, N for a count.
std::uint64_t EventsIn(const std::string& line) {
    static const std::regex count("^([0-9]+) .* in the last [0-9]+ s$");
    std::smatch match;
    return std::regex_match(line, match, count) ? std::stoull(match[1]) : 1;
}

TEST_F(LimitedLog, ManyKindsStayWithinAFewLinesASecondAndNoEventIsLost) {
    // 3000 refused calls in 0.1 s from 3000 hosts, then 30 a second from ever new hosts for five
    // minutes: more kinds than the log keeps apart.
    std::uint64_t events = 0;
    for (int i = 0; i < 3000; ++i, ++events) {
        At(i * 100ms / 3000);
        Refused("10.1." + std::to_string(i / 256) + "." + std::to_string(i % 256));
    }
    EXPECT_LE(written.size(), 10u) << "at most the burst at once";
    for (int ms = 1000; ms <= 300000; ms += 1000) {
        At(std::chrono::milliseconds(ms));
        for (int k = 0; k < 30; ++k, ++events) Refused("10.2." + std::to_string(ms / 1000 + k));
        log.Tick();
    }
    // Then quiet until every count has been written.
    for (int s = 301; s <= 600; ++s) {
        At(std::chrono::seconds(s));
        log.Tick();
    }
    EXPECT_LE(written.size(), 10u + 2 * 600u);
    for (std::size_t i = 0; i < written.size(); ++i) {
        // Any ten seconds hold at most the burst and ten seconds' worth of the rate.
        std::size_t inTen = 0;
        for (std::size_t j = i; j < written.size() && written[j].first < written[i].first + 10s;
             ++j)
            ++inTen;
        EXPECT_LE(inTen, 10u + 20u) << "from line " << i;
    }
    std::uint64_t accounted = 0;
    for (const std::string& line : Lines()) accounted += EventsIn(line);
    EXPECT_EQ(accounted, events);
}

TEST_F(LimitedLog, NoticesGetThroughASpentBudgetAndLateLinesComeOutWhole) {
    for (int i = 0; i < 40; ++i) Refused("10.0.0." + std::to_string(i));
    ASSERT_EQ(written.size(), 10u);
    log.Event("replaced 10.0.0.7", "panel at 10.0.0.7 replaced", "replacements of 10.0.0.7", true);
    ASSERT_EQ(written.size(), 11u);
    EXPECT_EQ(written.back().second, "panel at 10.0.0.7 replaced");

    // The 30 lines that found no room are written as themselves once their minute is over,
    // as the budget refills.
    for (int s = 1; s <= 90; ++s) {
        At(std::chrono::seconds(s));
        log.Tick();
    }
    ASSERT_EQ(written.size(), 41u);
    EXPECT_EQ(written[11].second, "refused a call from 10.0.0.10");
    EXPECT_EQ(written[11].first, 60s);
    EXPECT_EQ(written.back().second, "refused a call from 10.0.0.39");
}

}  // namespace
}  // namespace korva
