#pragma once
// What a reply of the status page's request says for the trends: a status report becomes a
// sample of the mode and readings, read by the same rules the status page shows them by; a
// "?STAT ERROR" answer becomes a gap with a mark. Every other reply says nothing here.

#include <cstdint>
#include <optional>
#include <string>

#include "trends/TrendSample.h"

namespace korva {

std::optional<TrendSample> SampleFromStatusReply(const std::string& line, std::int64_t time);

}  // namespace korva
