#pragma once
// The trends as comma-separated values, one row per status report: the time in ISO 8601 local
// time with its offset, the mode as the head named it, the five readings as decimals, an empty
// field where there was no reading. Gaps and marks have no row; they show as a jump in time.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "trends/TrendSample.h"

namespace korva {

class TrendStore;

extern const char kTrendCsvHeader[];  // the first line, without its newline

// One row, ended by a newline.
std::string TrendCsvRow(const TrendSample& report, int utcOffsetSeconds);

// The header and a row for each report of `store` in [begin, end).
std::string TrendCsvText(const TrendStore& store, std::int64_t begin, std::int64_t end,
                         const std::function<int(std::int64_t)>& utcOffset);

// A row read back (without its newline); nothing when it is not a row this program writes.
std::optional<TrendSample> ParseTrendCsvRow(const std::string& row);

// A reading as the record file and the window write it: with the decimals the head gives that
// quantity where they hold it exactly, else as many as it takes; never in the locale's manner.
std::string FormatReading(Quantity q, float value);

}  // namespace korva
