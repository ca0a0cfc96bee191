#pragma once
// Keeps a server's log readable while someone hammers it: an event that repeats (a refused
// call from one host, a dropped line) is written the first time, then counted, and the count is
// written once a minute while it goes on ("412 calls refused from 10.0.0.9 in the last 60 s").
// All lines share a small budget per second; a line that finds it spent is counted and comes
// out with its count later, so nothing is lost from the log, only folded.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace korva::rpc {

class LogLimiter {
public:
    using Clock = std::chrono::steady_clock;
    using Sink = std::function<void(const std::string&)>;
    using Now = std::function<Clock::time_point()>;

    struct Limits {
        // How long repeats of one kind are counted before their count is written.
        std::chrono::seconds window{60};
        // The lasting rate of lines, and how many may come at once after a quiet spell.
        double linesPerSecond = 2;
        double burst = 10;
        // Kinds counted at once; events of further kinds are counted together.
        std::size_t maxKinds = 64;
    };

    // `sink` writes one line; it is called on the caller's thread, in order, never while the
    // limiter's state is locked, and must not log through this limiter.
    explicit LogLimiter(Sink sink);
    LogLimiter(Sink sink, Limits limits, Now now);
    LogLimiter(const LogLimiter&) = delete;
    LogLimiter& operator=(const LogLimiter&) = delete;

    // One event of `kind` ("refused call 10.0.0.9"): `line` is written when it is the first of
    // its kind for a while and the budget allows; repeats are counted as `counted` ("calls
    // refused from 10.0.0.9"). A notice (a panel attached or replaced) is written even when the
    // budget is spent: it comes from an allowed host and is folded by its kind like any other.
    void Event(const std::string& kind, const std::string& line, const std::string& counted,
               bool notice = false);
    // Writes the counts that are due. Call it about once a second while events may be pending.
    void Tick();

private:
    struct Tally {
        Clock::time_point since;
        std::uint64_t pending = 0;  // events not written yet
        bool lineWritten = false;   // the first event of this spell went out as its own line
        std::string line;
        std::string counted;
    };

    void Refill(Clock::time_point now);
    bool Spend(bool notice);
    void CollectDue(Clock::time_point now, std::vector<std::string>& out);
    std::string CountLine(std::uint64_t count, const std::string& counted,
                          Clock::duration over) const;
    void Write(const std::vector<std::string>& lines);

    const Sink sink_;
    const Limits limits_;
    const Now now_;
    std::mutex writeMutex_;  // keeps the sink's lines in order; taken before stateMutex_
    std::mutex stateMutex_;
    std::map<std::string, Tally> tallies_;
    std::uint64_t otherPending_ = 0;  // events of kinds beyond maxKinds
    Clock::time_point otherSince_{};
    double tokens_;
    Clock::time_point refilled_;
};

}  // namespace korva::rpc
