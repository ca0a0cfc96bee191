#include "app/LogStamp.h"

#include <cstdio>

namespace korva {

std::string FormatLogStamp(const LocalTime& time) {
    // Wide enough for six ints of any value, so a clock gone wild cannot truncate the line.
    char buffer[96];
    const int n = std::snprintf(buffer, sizeof buffer, "%.4i-%.2i-%.2i,%.2i:%.2i:%.2i, ", time.year,
                                time.month, time.day, time.hour, time.minute, time.second);
    if (n < 0) return std::string();
    return std::string(buffer, std::size_t(n) < sizeof buffer ? std::size_t(n) : sizeof buffer - 1);
}

}  // namespace korva
