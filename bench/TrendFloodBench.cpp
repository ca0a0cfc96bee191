// What a flooding head costs the trends: an hour of regular polls, then 10 s of status reports
// as fast as this process can read them into the feed (no line to pace them), stamped by the
// trends' clock as they arrive. Resident memory (VmRSS) is read before and after the flood,
// once with the panel's folding and once without (as the store was before it folded), and the
// entries the flood added and the oldest entry's survival are printed beside it.
// Goal: with folding, the flood costs less than 1 MB and the hour before it stays.
//   build/bench/korva-bench-trend-flood [flood seconds]   (default 10)

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "trends/TrendFeed.h"

namespace {

using korva::TrendFeed;
using korva::TrendFolding;

constexpr std::int64_t kStart = 1714652527000;  // 2024-05-02 12:22:07 UTC

long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
        if (word == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
    return -1;
}

std::string Report(int i) {
    char line[96];
    std::snprintf(line, sizeof line,
                  "?STAT MDRN KYON ILON PW%03d NT%04.1f DT24.5 DC01.8 HT30.5 ACK", 240 + i % 20,
                  24.5 + (i % 11) / 10.0);
    return line;
}

struct Outcome {
    long rssBefore = 0;
    long rssAfter = 0;
    long long reports = 0;
    std::size_t entriesBefore = 0;
    std::size_t entriesAfter = 0;
    bool oldestKept = false;
};

Outcome Flood(TrendFolding folding, int seconds) {
    std::int64_t now = kStart;
    TrendFeed feed({[&] { return now; }, [](std::int64_t) { return 0; }}, folding);
    // An hour of polls at the panel's 1.1 s.
    const int hour = 3600 * 1000 / 1100;
    for (int i = 0; i < hour; ++i) {
        now = kStart + i * 1100;
        feed.OnStatusReply(Report(i));
    }
    const std::int64_t oldest = feed.Store()[0].time;
    // Twenty different lines, made once, so that the flood measures the trends alone.
    std::string lines[20];
    for (int i = 0; i < 20; ++i) lines[i] = Report(i);

    Outcome outcome;
    outcome.entriesBefore = feed.Store().Size();
    outcome.rssBefore = ResidentKb();
    using Clock = std::chrono::steady_clock;
    const Clock::time_point begin = Clock::now();
    const std::int64_t floodStart = now + 1100;
    for (;;) {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begin).count();
        if (elapsed >= seconds * 1000) break;
        now = floodStart + elapsed;
        // A batch per look at the clock: reading it costs as much as a report.
        for (int k = 0; k < 64; ++k) feed.OnStatusReply(lines[(outcome.reports + k) % 20]);
        outcome.reports += 64;
    }
    outcome.rssAfter = ResidentKb();
    outcome.entriesAfter = feed.Store().Size();
    outcome.oldestKept = feed.Store()[0].time == oldest;
    return outcome;
}

void Print(const char* name, const Outcome& o, int seconds) {
    std::printf(
        "%-22s VmRSS %6ld kB -> %6ld kB (%+ld kB); %lld reports in %d s; entries %zu -> "
        "%zu (+%zu); the hour before the flood %s\n",
        name, o.rssBefore, o.rssAfter, o.rssAfter - o.rssBefore, o.reports, seconds,
        o.entriesBefore, o.entriesAfter, o.entriesAfter - o.entriesBefore,
        o.oldestKept ? "kept" : "pushed out");
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: korva-bench-trend-flood [flood seconds]\n");
        return 2;
    }
    // Each run has a feed of its own, whose ring (one large allocation) goes back to the system
    // when the run ends, so neither counts against the other.
    const Outcome folded = Flood(korva::kPanelFolding, seconds);
    const Outcome unfolded = Flood(TrendFolding{}, seconds);
    Print("folded (the panel's):", folded, seconds);
    Print("not folded:", unfolded, seconds);
    const bool met = folded.rssAfter - folded.rssBefore < 1000 && folded.oldestKept;
    std::printf("goal (folded: under 1 MB and the hour kept): %s\n", met ? "met" : "MISSED");
    return met ? 0 : 1;
}
