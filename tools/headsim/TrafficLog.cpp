/*
 * Appends time-stamped lines to a file opened in append mode. Each Write stamps the local
 * wall-clock time to the millisecond, escapes the line and flushes. With no file open, writes are
 * ignored.
 */
#include "tools/headsim/TrafficLog.h"

#include <sys/time.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace korva::headsim {

TrafficLog::~TrafficLog() {
    if (file_ != nullptr) std::fclose(file_);
}

bool TrafficLog::Open(const std::string& path, std::string& error) {
    file_ = std::fopen(path.c_str(), "a");
    if (file_ == nullptr) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

std::string TrafficLog::Escape(const std::string& line) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : line) {
        // A tab becomes "\x09" and a backslash "\x5C". Because the backslash itself is escaped,
        // every "\x" in the output marks an escaped byte.
        if (c < 32 || c > 126 || c == '\\') {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

void TrafficLog::Write(const char* direction, const std::string& line) {
    if (file_ == nullptr) return;
    timeval now{};
    ::gettimeofday(&now, nullptr);
    std::tm local{};
    time_t seconds = now.tv_sec;
    ::localtime_r(&seconds, &local);
    char stamp[40];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    // tv_usec / 1000 gives 0 to 999 milliseconds, padded to three digits, so 5000 microseconds
    // prints as ".005".
    std::fprintf(file_, "%s.%03ld %s %s\n", stamp, static_cast<long>(now.tv_usec / 1000), direction,
                 Escape(line).c_str());
    // Flushed per line so a reader of the file sees each line as soon as it is written.
    std::fflush(file_);
}

}  // namespace korva::headsim
