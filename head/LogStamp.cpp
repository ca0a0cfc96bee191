#include "head/LogStamp.h"

#include <cstdio>

namespace korva {

namespace {
bool InRange(int value, int low, int high) {
    return value >= low && value <= high;
}
// Writes `value` (not negative) as exactly `width` digits.
char* PutDigits(char* out, int value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return out + width;
}
}  // namespace

std::string FormatLogStamp(const LocalTime& time) {
    // Every line of the Messages log, many a second, takes a stamp: an ordinary date and time
    // is written digit by digit rather than through the format parser.
    if (InRange(time.year, 0, 9999) && InRange(time.month, 0, 99) && InRange(time.day, 0, 99) &&
        InRange(time.hour, 0, 99) && InRange(time.minute, 0, 99) && InRange(time.second, 0, 99)) {
        char stamp[21];
        char* out = PutDigits(stamp, time.year, 4);
        *out++ = '-';
        out = PutDigits(out, time.month, 2);
        *out++ = '-';
        out = PutDigits(out, time.day, 2);
        *out++ = ',';
        out = PutDigits(out, time.hour, 2);
        *out++ = ':';
        out = PutDigits(out, time.minute, 2);
        *out++ = ':';
        out = PutDigits(out, time.second, 2);
        *out++ = ',';
        *out++ = ' ';
        return std::string(stamp, out);
    }
    // Wide enough for six ints of any value, so a clock gone wild cannot truncate the line.
    char buffer[96];
    const int n = std::snprintf(buffer, sizeof buffer, "%.4i-%.2i-%.2i,%.2i:%.2i:%.2i, ", time.year,
                                time.month, time.day, time.hour, time.minute, time.second);
    if (n < 0) return std::string();
    return std::string(buffer, std::size_t(n) < sizeof buffer ? std::size_t(n) : sizeof buffer - 1);
}

}  // namespace korva
