/*
 * Provides the soak run's measurements that need no Qt. Process samples parse /proc/<pid>/status
 * for VmRSS and /proc/<pid>/stat for CPU ticks. Lateness collects one interval's samples in
 * buffers reserved once and reduces them to a worst value and a nearest-rank percentile.
 * HeadLogReader re-opens the head's log on each Update and resumes at the byte offset of the last
 * complete line, counting sent lines and turning the head's marker lines into events.
 * ReadRunOption and FitSettle parse and adjust the command-line options before a run begins.
 */
#include "bench/soak/SoakStats.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>

namespace korva::soak {

bool ReadProcessSample(int pid, ProcessSample& out) {
    const std::string dir = pid > 0 ? "/proc/" + std::to_string(pid) : std::string("/proc/self");
    std::ifstream status(dir + "/status");
    std::string line;
    bool haveRss = false;
    while (std::getline(status, line)) {
        // strtol skips the blanks after the label and stops at the unit, so the value is in kB.
        if (line.rfind("VmRSS:", 0) == 0) {
            out.rssKb = std::strtol(line.c_str() + 6, nullptr, 10);
            haveRss = true;
            break;
        }
    }
    std::ifstream stat(dir + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name may hold blanks; the fields are counted after its closing parenthesis.
    const auto close = all.rfind(')');
    if (!haveRss || close == std::string::npos) return false;
    const char* p = all.c_str() + close + 1;
    unsigned long long utime = 0, stime = 0;
    // Fields 3 .. 15 of stat: state and twelve numbers, then utime (14) and stime (15).
    char state = 0;
    long long skip[10];
    // All 13 conversions must succeed, or the sample is rejected; rssKb may already have been
    // written by then.
    if (std::sscanf(p, " %c %lld %lld %lld %lld %lld %lld %lld %lld %lld %lld %llu %llu", &state,
                    &skip[0], &skip[1], &skip[2], &skip[3], &skip[4], &skip[5], &skip[6], &skip[7],
                    &skip[8], &skip[9], &utime, &stime) != 13)
        return false;
    // Ticks become seconds: 250 ticks at 100 ticks per second give 2.5 s.
    out.cpuSeconds =
        static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    return true;
}

std::int64_t WallMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

Lateness::Lateness(size_t capacity) {
    samples_.reserve(capacity);
    sorted_.reserve(capacity);
}

void Lateness::Add(double ms) {
    // Beyond the reserve the oldest half of the interval's samples would be all we lose; an
    // interval is never that long in practice.
    if (samples_.size() < samples_.capacity()) samples_.push_back(ms);
}

double Lateness::Worst() const {
    return samples_.empty() ? 0 : *std::max_element(samples_.begin(), samples_.end());
}

double Lateness::Percentile(double p) const {
    if (samples_.empty()) return 0;
    // The sort runs on a copy so samples_ keeps arrival order; sorted_ is reserved to the same
    // size, so this does not allocate.
    sorted_.assign(samples_.begin(), samples_.end());
    std::sort(sorted_.begin(), sorted_.end());
    // Nearest rank: with 100 samples, p = 0.99 gives rank 99 and index 98; with 50 samples,
    // ceil(49.5) = 50 picks the largest; p = 0 picks the smallest.
    const auto rank = static_cast<size_t>(std::ceil(p * static_cast<double>(sorted_.size())));
    return sorted_[std::min(sorted_.size() - 1, rank == 0 ? 0 : rank - 1)];
}

std::int64_t HeadLogReader::ParseStamp(const std::string& line) {
    std::tm t{};
    int ms = 0;
    if (std::sscanf(line.c_str(), "%4d-%2d-%2d %2d:%2d:%2d.%3d", &t.tm_year, &t.tm_mon, &t.tm_mday,
                    &t.tm_hour, &t.tm_min, &t.tm_sec, &ms) != 7)
        return -1;
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    // The stamp is local time, and mktime decides whether daylight saving applies.
    t.tm_isdst = -1;
    const time_t seconds = std::mktime(&t);
    if (seconds == static_cast<time_t>(-1)) return -1;
    return static_cast<std::int64_t>(seconds) * 1000 + ms;
}

void HeadLogReader::Take(const std::string& line, std::vector<HeadEvent>& events) {
    // "YYYY-MM-DD HH:MM:SS.mmm DIR text": the direction starts at column 24.
    if (line.size() < 27) return;
    const std::string direction = line.substr(24, 2);
    const std::string text = line.substr(27);
    if (direction == "TX") {
        ++txLines_;
        if (text.rfind("ERR STORM ", 0) == 0) ++stormLines_;
        return;
    }
    if (direction != "--") return;
    // The time may be -1 if the stamp is malformed; the event is still added.
    const std::int64_t when = ParseStamp(line);
    if (text.rfind("line pulled", 0) == 0) {
        pulled_ = true;
        events.push_back({HeadEvent::Pulled, when});
    } else if (text.rfind("head on ", 0) == 0 && pulled_) {
        pulled_ = false;
        events.push_back({HeadEvent::Returned, when});
    } else if (text.rfind("long line of ", 0) == 0) {
        events.push_back({HeadEvent::LongLine, when});
    }
    const auto dropped = text.find(" unsent lines dropped");
    if (dropped != std::string::npos) {
        // The count is the number after the last ": " before the phrase: "...: 12 unsent lines
        // dropped" adds 12.
        const auto colon = text.rfind(": ", dropped);
        if (colon != std::string::npos)
            unsentLines_ += std::strtoll(text.c_str() + colon + 2, nullptr, 10);
    }
}

void HeadLogReader::Update(std::vector<HeadEvent>& events) {
    // Binary mode keeps offset_ an exact byte count, one byte for each newline.
    std::ifstream log(path_, std::ios::binary);
    if (!log) return;
    log.seekg(offset_);
    std::string line;
    while (std::getline(log, line)) {
        // A line still being written has no newline yet: it is read again next time.
        if (log.eof()) break;
        // The offset moves only past complete lines, so a partial line is read whole on a later
        // call.
        offset_ += static_cast<long long>(line.size()) + 1;
        Take(line, events);
    }
}

bool ReadRunOption(int argc, char** argv, int& i, RunOptions& options) {
    const std::string a = argv[i];
    // Every option takes a value; i is advanced even when the value is then rejected.
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    double number = 0;
    if (a == "--keep") {
        options.keep = value;
    } else if (a == "--headsim") {
        options.headsim = value;
    } else if (a == "--seconds" && ReadNumber(value, 10, number)) {
        options.seconds = static_cast<int>(number);
    } else if (a == "--interval" && ReadNumber(value, 1, number)) {
        options.interval = static_cast<int>(number);
    } else if (a == "--settle" && ReadNumber(value, 0, number)) {
        options.settle = static_cast<int>(number);
    } else if (a == "--max-lateness-ms" && ReadNumber(value, 1, number)) {
        options.maxLatenessMs = number;
    } else {
        return false;
    }
    return true;
}

void FitSettle(RunOptions& options) {
    // For example, 120 s with settle 300 gives 60, and settle 305 at interval 10 rounds down to
    // 300.
    if (options.settle >= options.seconds) options.settle = options.seconds / 2;
    options.settle = options.settle / options.interval * options.interval;
}

}  // namespace korva::soak
