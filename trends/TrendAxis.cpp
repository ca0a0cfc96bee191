/*
 * Computes the arithmetic of the trend axes: span lengths and names, a rounded value scale, and
 * the moments of the time-axis lines, all in milliseconds.
 */
#include "trends/TrendAxis.h"

#include <algorithm>
#include <cmath>

namespace korva {

namespace {
constexpr std::int64_t kMinute = 60000;
constexpr std::int64_t kHour = 60 * kMinute;
}  // namespace

std::int64_t SpanMs(TrendSpan span) {
    switch (span) {
        case TrendSpan::TenMinutes:
            return 10 * kMinute;
        case TrendSpan::OneHour:
            return kHour;
        case TrendSpan::EightHours:
            return 8 * kHour;
        case TrendSpan::OneDay:
            return 24 * kHour;
    }
    // Reached only for a value outside the enum.
    return kHour;
}

const char* SpanName(TrendSpan span) {
    switch (span) {
        case TrendSpan::TenMinutes:
            return "10 min";
        case TrendSpan::OneHour:
            return "1 h";
        case TrendSpan::EightHours:
            return "8 h";
        case TrendSpan::OneDay:
            return "24 h";
    }
    return "";
}

int ValueScale::Decimals() const {
    // Multiplies the step by ten until it is whole, up to six digits: a step of 0.25 gives 2.5 and
    // then 25, so 2 decimals.
    int decimals = 0;
    for (double s = step; decimals < 6 && std::fabs(s - std::round(s)) > 1e-6 * step; s *= 10)
        ++decimals;
    return decimals;
}

ValueScale NiceScale(double min, double max, int lines) {
    if (lines < 1) lines = 1;
    // The negated test also catches NaN. A min of 5 with a max of 3, or a NaN, becomes 0..0, which
    // the next step widens to -1..1.
    if (!(min <= max)) min = max = 0;
    if (max - min < 1e-9 * std::max(1.0, std::fabs(max))) {
        // Room of one unit (or a tenth of the value) on either side of a steady reading.
        const double room = std::max(std::fabs(max) * 0.1, 1.0);
        min -= room;
        max += room;
    }
    // Takes the smallest of 1, 2 or 5 times the power of ten below rough that covers it, else ten
    // times that power. With min 3, max 47 and 5 lines, rough is 8.8 and power is 1, so the step
    // is 10 and the scale runs 0..50.
    const double rough = (max - min) / lines;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = 10 * power;
    for (double m : {1.0, 2.0, 5.0}) {
        if (m * power >= rough) {
            step = m * power;
            break;
        }
    }
    ValueScale scale;
    scale.step = step;
    scale.low = std::floor(min / step) * step;
    scale.high = std::ceil(max / step) * step;
    return scale;
}

TimeTicks MakeTimeTicks(const TrendFrame& frame, int utcOffsetSeconds, int maxTicks) {
    static const std::int64_t kSteps[] = {
        10000,        30000, kMinute,   2 * kMinute, 5 * kMinute, 10 * kMinute, 15 * kMinute,
        30 * kMinute, kHour, 2 * kHour, 3 * kHour,   6 * kHour,   12 * kHour,   24 * kHour};
    TimeTicks ticks;
    const std::int64_t length = frame.end - frame.begin;
    if (length <= 0 || maxTicks < 1) return ticks;
    std::int64_t step = kSteps[sizeof kSteps / sizeof kSteps[0] - 1];
    // Takes the first step that gives at most maxTicks lines, else the largest. An hour's frame
    // with 8 lines tries 10 s (360 lines) up to 5 min (12) and settles on 10 min (6).
    for (std::int64_t candidate : kSteps) {
        if (length / candidate <= maxTicks) {
            step = candidate;
            break;
        }
    }
    ticks.withSeconds = step < kMinute;
    // Round in local time, so that lines fall on 14:00 rather than on 12:00 UTC plus an offset.
    const std::int64_t offset = static_cast<std::int64_t>(utcOffsetSeconds) * 1000;
    const std::int64_t localBegin = frame.begin + offset;
    // Rounds down to a step in local time, then up one step if that lands before the frame, so the
    // first line falls at or after begin.
    std::int64_t local = localBegin / step * step;
    if (local < localBegin) local += step;
    for (; local - offset < frame.end; local += step) ticks.moments.push_back(local - offset);
    return ticks;
}

}  // namespace korva
