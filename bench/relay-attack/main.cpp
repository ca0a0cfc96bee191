// The relay attack soak: korva-relay serving a panel (the panel's own remote parts, polling once
// a second) and a head on a pseudo-terminal, while an attacker on other loopback addresses goes
// through every attack in turn for ten minutes. Per phase and in all: the panel's polls answered
// and its longest time offline, the relay's resident memory, and its log lines. Exit status 1
// when a goal is missed: memory flat (within 2 MiB of the start), the panel never offline for
// more than one poll, at most 50 log lines for a flood of refusals, each attack's own goal.
//   korva-bench-relay-attack [--seconds N] [--phase N] [--port N] [--callback-port N]

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/relay-attack/RelayAttacks.h"
#include "bench/relay-attack/SoakHead.h"
#include "bench/relay-attack/SoakPanel.h"
#include "tests/remote/ChildProcess.h"

namespace {

using Clock = std::chrono::steady_clock;
using korva::bench::AttackResult;

// Reads the VmRSS line of /proc/<pid>/status. stol skips the spaces and stops at " kB", so "VmRSS:
// 5120 kB" gives 5120. Returns -1 when the file or the line is missing.
long RssKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

struct Poll {
    Clock::time_point at;
    bool answered;
};

// What happened in a stretch of the run.
struct Stretch {
    int polls = 0;
    int answered = 0;
    // The longest run of consecutive unanswered polls inside the stretch.
    int longestMissRun = 0;
};

// Counts only polls in [from, to); skipped polls leave the run untouched. For example, answered,
// missed, missed, answered gives 4 polls, 2 answered and a longestMissRun of 2.
Stretch PollsBetween(const std::vector<Poll>& polls, Clock::time_point from, Clock::time_point to) {
    Stretch s;
    int run = 0;
    for (const Poll& p : polls) {
        if (p.at < from || p.at >= to) continue;
        ++s.polls;
        s.answered += p.answered;
        run = p.answered ? 0 : run + 1;
        s.longestMissRun = std::max(s.longestMissRun, run);
    }
    return s;
}

// For each time in [from, to), counts it and the later entries less than a second after it, so the
// times must be in ascending push order. The window's later entries may lie past to.
int MostInOneSecond(const std::vector<Clock::time_point>& times, Clock::time_point from,
                    Clock::time_point to) {
    int most = 0;
    for (std::size_t i = 0; i < times.size(); ++i) {
        if (times[i] < from || times[i] >= to) continue;
        int n = 0;
        for (std::size_t j = i; j < times.size() && times[j] < times[i] + std::chrono::seconds(1);
             ++j)
            ++n;
        most = std::max(most, n);
    }
    return most;
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 600;
    int phase = 30;
    std::uint16_t port = 21004;
    std::uint16_t callbackPort = 21005;
    // Arguments are read in pairs. Unknown flags and a final flag with no value are ignored, and
    // atoi turns a non-number into 0.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (arg == "--seconds")
            seconds = value;
        else if (arg == "--phase")
            phase = value;
        else if (arg == "--port")
            port = static_cast<std::uint16_t>(value);
        else if (arg == "--callback-port")
            callbackPort = static_cast<std::uint16_t>(value);
    }
    // Without this, a write to a peer that has closed would end the process.
    signal(SIGPIPE, SIG_IGN);

    korva::bench::SoakHead head;
    if (!head.Ok()) {
        std::fprintf(stderr, "no pseudo-terminal for the head\n");
        return 1;
    }
    korva::testing::ChildProcess relay(
        {KORVA_RELAY_PATH, "--device", head.Path(), "--listen", "127.0.0.1", "--port",
         std::to_string(port), "--callback-port", std::to_string(callbackPort), "--allow",
         "127.0.0.1,127.0.0.3"},
        korva::testing::ChildProcess::Errors::kWithOutput);
    std::string first;
    if (!relay.ReadLine(first) || first.rfind("korva-relay: serving on", 0) != 0) {
        std::fprintf(stderr, "korva-relay did not start: %s\n", first.c_str());
        return 1;
    }
    // Called only after the relay's first line has appeared; its result is not checked.
    head.EnableFlowControl();
    korva::bench::SoakPanel panel(port, callbackPort);
    std::string error;
    // Only Start fills error, so an Attach failure prints whatever Start left there.
    if (!panel.Start(error) || !panel.Attach()) {
        std::fprintf(stderr, "panel could not start or attach: %s\n", error.c_str());
        return 1;
    }

    std::mutex mutex;
    std::vector<Clock::time_point> logTimes;
    std::vector<std::string> logLines;
    std::vector<Poll> polls;
    std::vector<long> rss;
    std::atomic<bool> quit{false};
    // Reads with a one-second timeout and stamps each line's arrival. quit is checked only after a
    // failed read, so the thread ends once the relay is stopped and its output dries up.
    std::thread reader([&] {
        std::string line;
        for (;;) {
            if (!relay.ReadLine(line, 1000)) {
                if (quit) return;
                // Quiet for a second, or ended: look again a little later.
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            std::lock_guard<std::mutex> lock(mutex);
            logTimes.push_back(Clock::now());
            logLines.push_back(line);
            line.clear();
        }
    });
    // next moves one second per poll whatever happens, so after a slow poll the following ones
    // start at once until the schedule catches up.
    std::thread poller([&] {
        auto next = Clock::now();
        while (!quit) {
            const auto at = Clock::now();
            const bool answered = panel.Poll();
            {
                std::lock_guard<std::mutex> lock(mutex);
                polls.push_back({at, answered});
            }
            next += std::chrono::seconds(1);
            std::this_thread::sleep_until(std::max(next, Clock::now()));
        }
    });
    // Records RSS about once a second for the final maximum; an unreadable sample is stored as -1.
    std::thread sampler([&] {
        while (!quit) {
            const long kib = RssKiB(relay.Pid());
            {
                std::lock_guard<std::mutex> lock(mutex);
                rss.push_back(kib);
            }
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    });

    korva::bench::AttackTarget target;
    target.relayPort = port;
    target.callbackPort = callbackPort;
    target.panel = &panel;
    target.head = &head;
    // Both callbacks capture main's locals by reference; attacks and the phase loop use them only
    // while those locals live.
    target.relayRssKiB = [&] { return RssKiB(relay.Pid()); };
    target.relayLogLines = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return logLines.size();
    };
    korva::bench::RelayAttacks attacks(target);

    // Ten seconds of ordinary polling pass before the resting RSS is taken.
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const long baseline = RssKiB(relay.Pid());
    std::printf("relay attack soak: %d s in phases of %d s; relay RSS at rest %ld KiB\n", seconds,
                phase, baseline);
    std::fflush(stdout);

    struct Attack {
        const char* name;
        std::function<AttackResult()> run;
        bool lasting;  // runs the whole phase
    };
    const Attack cycle[] = {
        {"lock-out by 127.0.0.2 (not allowed)",
         [&] { return attacks.LockOut("127.0.0.2", false, phase); }, true},
        {"lock-out by 127.0.0.3 (allowed, binding)",
         [&] { return attacks.LockOut("127.0.0.3", true, phase); }, true},
        {"alter_context flood", [&] { return attacks.AlterContextFlood(); }, false},
        {"refusal flood", [&] { return attacks.RefusalFlood(); }, false},
        {"binds of other versions", [&] { return attacks.OtherVersionBinds(); }, false},
        {"long texts", [&] { return attacks.LongTexts(); }, false},
    };
    const auto runStart = Clock::now();
    const auto runEnd = runStart + std::chrono::seconds(seconds);
    bool goalsHeld = true;
    int worstMissRun = 0;
    int mostLinesInASecond = 0;
    // A phase starts only if it can end no more than a second past runEnd. With the default 600
    // and 30 this gives 20 phases when each runs close to 30 s, cycling the six attacks by n % 6.
    for (int n = 0; Clock::now() + std::chrono::seconds(phase) <= runEnd + std::chrono::seconds(1);
         ++n) {
        const Attack& attack = cycle[n % std::size(cycle)];
        const auto from = Clock::now();
        std::size_t linesBefore = target.relayLogLines();
        const AttackResult result = attack.run();
        // Short attacks are padded to a full phase so each phase has about the same amount of
        // polling. An attack that overruns the phase gets no padding.
        if (!attack.lasting) std::this_thread::sleep_until(from + std::chrono::seconds(phase));
        const auto to = Clock::now();
        Stretch stretch;
        int mostLines = 0;
        std::size_t lines = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            stretch = PollsBetween(polls, from, to);
            mostLines = MostInOneSecond(logTimes, from, to);
            lines = logLines.size() - linesBefore;
        }
        // A phase holds when the attack's goal held, no two polls in a row were missed, and at
        // least 90% were answered: 27 of 30 passes, 26 of 30 fails.
        const bool held = result.held && stretch.longestMissRun <= 1 &&
                          stretch.answered * 10 >= stretch.polls * 9;
        goalsHeld = goalsHeld && held;
        worstMissRun = std::max(worstMissRun, stretch.longestMissRun);
        mostLinesInASecond = std::max(mostLinesInASecond, mostLines);
        std::printf(
            "[%3lld s] %-42s panel %d/%d answered, longest offline %d poll(s); relay RSS %ld "
            "KiB; %zu log lines (most in one second %d)%s\n",
            static_cast<long long>(
                std::chrono::duration_cast<std::chrono::seconds>(to - runStart).count()),
            attack.name, stretch.answered, stretch.polls, stretch.longestMissRun,
            RssKiB(relay.Pid()), lines, mostLines, held ? "" : "  << GOAL MISSED");
        for (const std::string& figure : result.figures)
            std::printf("         %s\n", figure.c_str());
        std::fflush(stdout);
    }

    // The poller and sampler end on quit. The reader also needs the relay stopped so its reads dry
    // up, which is why its join comes after Stop.
    quit = true;
    poller.join();
    sampler.join();
    // Taken before SIGTERM, while the relay is still running.
    const long final = RssKiB(relay.Pid());
    relay.Stop(SIGTERM);
    reader.join();
    panel.Stop();

    Stretch all;
    long most = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Counts from runStart, so the ten warm-up seconds are left out of the totals.
        all = PollsBetween(polls, runStart, Clock::now());
        for (long k : rss) most = std::max(most, k);
    }
    // Only growth counts against the goal; a final RSS below the baseline passes.
    const bool flat = final - baseline <= 2048;
    goalsHeld = goalsHeld && flat && worstMissRun <= 1;
    std::printf(
        "all: panel %d/%d answered, longest offline %d poll(s); relay RSS %ld KiB at rest, "
        "%ld KiB at most, %ld KiB at the end (%+ld KiB); %zu log lines in %lld s, most in "
        "one second %d\n",
        all.answered, all.polls, worstMissRun, baseline, most, final, final - baseline,
        logLines.size(),
        static_cast<long long>(
            std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - runStart).count()),
        mostLinesInASecond);
    std::printf("goals %s\n", goalsHeld ? "held" : "MISSED");
    return goalsHeld ? 0 : 1;
}
