#pragma once
// Samples for the trends' tests, written as briefly as the cases need them.

#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "trends/TrendSample.h"

namespace korva::testing {

// A report at `seconds` with the readings in Quantity order (NAN for none).
inline TrendSample Report(double seconds, std::initializer_list<float> values,
                          std::optional<HeadMode> mode = HeadMode::Run) {
    TrendSample s;
    s.time = static_cast<std::int64_t>(std::llround(seconds * 1000));
    s.SetMode(mode);
    int q = 0;
    for (float v : values) s.values[static_cast<std::size_t>(q++)] = v;
    return s;
}

inline TrendSample Entry(double seconds, EntryKind kind) {
    TrendSample s;
    s.time = static_cast<std::int64_t>(std::llround(seconds * 1000));
    s.kind = kind;
    return s;
}

}  // namespace korva::testing
