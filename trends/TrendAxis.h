#pragma once
// The arithmetic of the trends' axes, apart from any painting: the spans the window offers, the
// value scale of a plot (round steps of 1, 2 or 5 times a power of ten), and the moments of the
// time axis's lines (whole minutes or hours of local time).

#include <cstdint>
#include <vector>

#include "trends/TrendReduction.h"

namespace korva {

enum class TrendSpan { TenMinutes, OneHour, EightHours, OneDay };
constexpr int kTrendSpans = 4;

std::int64_t SpanMs(TrendSpan span);
// "10 min", "1 h", "8 h", "24 h".
const char* SpanName(TrendSpan span);

struct ValueScale {
    double low = 0;
    double high = 1;
    double step = 1;
    // Digits after the point the scale's labels need.
    int Decimals() const;
};

// A scale that holds [min, max] with at most about `lines` steps. A flat range gets room around
// it, so that a steady reading lies in the middle rather than on an edge.
ValueScale NiceScale(double min, double max, int lines);

struct TimeTicks {
    std::vector<std::int64_t> moments;  // UTC milliseconds, inside the frame
    bool withSeconds = false;           // the step is below a minute
};

// Lines at a round local-time step that gives at most `maxTicks` of them over the frame.
TimeTicks MakeTimeTicks(const TrendFrame& frame, int utcOffsetSeconds, int maxTicks);

}  // namespace korva
