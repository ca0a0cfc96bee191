#pragma once
// The soak run's measurements that need no Qt: this process's resident memory and CPU time from
// /proc, lateness samples reduced to worst and 99th percentile, and a reader that follows the
// simulated head's traffic log for the lines it sent and the times it pulled the line.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace korva::soak {

struct ProcessSample {
    long rssKb = 0;         // VmRSS
    double cpuSeconds = 0;  // user + system
};
// Of process `pid` (0: this process). False when /proc could not be read.
bool ReadProcessSample(int pid, ProcessSample& out);

// Milliseconds since the epoch, on the clock the head stamps its log with.
std::int64_t WallMs();

// Lateness samples of one interval, in milliseconds. Memory is reserved once, so that a long
// run does not grow because of its own bookkeeping.
class Lateness {
public:
    explicit Lateness(size_t capacity);
    void Add(double ms);
    double Worst() const;
    double Percentile(double p) const;  // p in [0, 1]; 0 with no samples
    size_t Count() const { return samples_.size(); }
    void Clear() { samples_.clear(); }

private:
    std::vector<double> samples_;
    mutable std::vector<double> sorted_;
};

// What the head's traffic log says, followed as it grows.
struct HeadEvent {
    enum Kind { Pulled, Returned, LongLine };
    Kind kind;
    std::int64_t wallMs;
};

class HeadLogReader {
public:
    explicit HeadLogReader(std::string path) : path_(std::move(path)) {}
    // Reads what was added since the last call; new events are appended to `events`.
    void Update(std::vector<HeadEvent>& events);

    long long TxLines() const { return txLines_; }
    // Lines logged as sent that were still in the head's output when the line went.
    long long UnsentLines() const { return unsentLines_; }
    long long Delivered() const { return txLines_ - unsentLines_; }
    long long ErrStormLines() const { return stormLines_; }

    // "2026-12-15 09:11:16.296" to milliseconds since the epoch (local time); -1 if malformed.
    static std::int64_t ParseStamp(const std::string& line);

private:
    void Take(const std::string& line, std::vector<HeadEvent>& events);

    std::string path_;
    long long offset_ = 0;
    long long txLines_ = 0;
    long long unsentLines_ = 0;
    long long stormLines_ = 0;
    bool pulled_ = false;
};

// A command-line number of at least `low` into `out`; false, and `out` untouched, otherwise.
inline bool ReadNumber(const char* text, double low, double& out) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || value < low) return false;
    out = value;
    return true;
}

// What every soak run is told on its command line.
struct RunOptions {
    int seconds = 1800;
    int interval = 10;
    int settle = 300;            // memory growth is measured from here on
    double maxLatenessMs = 100;  // worst event-loop lateness allowed in any interval
    std::string headsim;
    std::string keep;  // a directory for the heads' traffic that outlives the run
};

// Reads the option at argv[i], and its value (i moves past it), into `options`; false when it
// is none of RunOptions' or its value is unusable.
bool ReadRunOption(int argc, char** argv, int& i, RunOptions& options);
// After the command line: a short run measures its memory from its middle on, and the settling
// ends on an interval's edge.
void FitSettle(RunOptions& options);

}  // namespace korva::soak
