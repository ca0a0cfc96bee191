/*
 * Implements the limiter as a token bucket shared by every line, plus one tally per event kind.
 * Event and Tick run the same sequence under stateMutex_: refill the bucket, collect the counts
 * whose window has ended, then, for Event, record the new event. The collected lines are written
 * to the sink only after stateMutex_ is released, while writeMutex_ is still held.
 */
#include "remote/LogLimiter.h"

#include <algorithm>

namespace korva::rpc {

LogLimiter::LogLimiter(Sink sink) : LogLimiter(std::move(sink), Limits{}, Clock::now) {}

LogLimiter::LogLimiter(Sink sink, Limits limits, Now now)
    : sink_(std::move(sink)),
      limits_(limits),
      now_(std::move(now)),
      tokens_(limits.burst),
      refilled_(now_()) {}

void LogLimiter::Event(const std::string& kind, const std::string& line, const std::string& counted,
                       bool notice) {
    // Holding writeMutex_ across Write keeps the lines of concurrent callers in the order they
    // were collected.
    std::lock_guard<std::mutex> order(writeMutex_);
    std::vector<std::string> out;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        const Clock::time_point now = now_();
        // Refilling first lets the due counts spend tokens earned since the last call.
        Refill(now);
        CollectDue(now, out);
        auto it = tallies_.find(kind);
        if (it != tallies_.end()) {
            // A repeat is only counted, even a notice, so notices fold by kind as well.
            ++it->second.pending;
        } else if (tallies_.size() >= limits_.maxKinds && !notice) {
            // Ever new kinds (a host per connection) must not make us remember without end.
            if (otherPending_++ == 0) otherSince_ = now;
        } else {
            Tally tally;
            tally.since = now;
            tally.line = line;
            tally.counted = counted;
            // A notice that finds the bucket below one token is still written, but takes no token.
            if (Spend(notice)) {
                tally.lineWritten = true;
                out.push_back(line);
            } else {
                // pending 1 with lineWritten false makes CollectDue later write this line itself,
                // not a count of one.
                tally.pending = 1;
            }
            tallies_.emplace(kind, std::move(tally));
        }
    }
    Write(out);
}

void LogLimiter::Tick() {
    std::lock_guard<std::mutex> order(writeMutex_);
    std::vector<std::string> out;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        const Clock::time_point now = now_();
        Refill(now);
        CollectDue(now, out);
    }
    Write(out);
}

void LogLimiter::Refill(Clock::time_point now) {
    // For example, 0.5 s at 2 lines per second adds one token, capped at burst.
    const double seconds = std::chrono::duration<double>(now - refilled_).count();
    if (seconds <= 0) return;
    tokens_ = std::min(limits_.burst, tokens_ + seconds * limits_.linesPerSecond);
    refilled_ = now;
}

bool LogLimiter::Spend(bool notice) {
    if (tokens_ >= 1) {
        tokens_ -= 1;
        return true;
    }
    return notice;
}

void LogLimiter::CollectDue(Clock::time_point now, std::vector<std::string>& out) {
    for (auto it = tallies_.begin(); it != tallies_.end();) {
        Tally& tally = it->second;
        if (now - tally.since < limits_.window) {
            ++it;
            continue;
        }
        if (tally.pending == 0) {
            // A quiet window ends the spell: the next event of this kind is news again.
            it = tallies_.erase(it);
            continue;
        }
        // A count that finds the budget spent waits for the next tick and keeps counting.
        if (!Spend(false)) return;
        // A lone event whose own line found no room goes out as that line, only later.
        out.push_back(tally.pending == 1 && !tally.lineWritten
                          ? tally.line
                          : CountLine(tally.pending, tally.counted, now - tally.since));
        tally.pending = 0;
        tally.lineWritten = true;
        // This starts a new window; if it passes with no events, the tally is erased.
        tally.since = now;
        ++it;
    }
    if (otherPending_ > 0 && now - otherSince_ >= limits_.window && Spend(false)) {
        out.push_back(
            CountLine(otherPending_, "further events not logged one by one", now - otherSince_));
        otherPending_ = 0;
    }
}

std::string LogLimiter::CountLine(std::uint64_t count, const std::string& counted,
                                  Clock::duration over) const {
    // The duration is truncated to whole seconds, so 60.9 s reads 60.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(over).count();
    return std::to_string(count) + " " + counted + " in the last " + std::to_string(seconds) + " s";
}

void LogLimiter::Write(const std::vector<std::string>& lines) {
    // With no sink, the collected lines are discarded.
    if (!sink_) return;
    for (const std::string& line : lines) sink_(line);
}

}  // namespace korva::rpc
