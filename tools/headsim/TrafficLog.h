#pragma once
// The --log file: every received and sent line with a time stamp, flushed at once, so that a
// test can read the traffic while the head is still running.

#include <cstdio>
#include <string>

namespace korva::headsim {

class TrafficLog {
public:
    TrafficLog() = default;
    ~TrafficLog();
    TrafficLog(const TrafficLog&) = delete;
    TrafficLog& operator=(const TrafficLog&) = delete;

    bool Open(const std::string& path, std::string& error);
    // direction: "RX", "TX" or "--" (an event of the line itself).
    void Write(const char* direction, const std::string& line);

    // Bytes below 32, above 126 and the backslash as \xNN, so one line stays one line.
    static std::string Escape(const std::string& line);

private:
    std::FILE* file_ = nullptr;
};

}  // namespace korva::headsim
