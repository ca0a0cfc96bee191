/*
 * Writes trend reports as CSV rows under a fixed header and reads such rows back. TrendCsvText
 * takes a time range of the store and builds one row per report through TrendCsvRow and
 * FormatReading; ParseTrendCsvRow reverses one row.
 */
#include "trends/TrendCsv.h"

#include <charconv>
#include <vector>

#include "link/Numbers.h"
#include "trends/TrendStore.h"
#include "trends/TrendTime.h"

namespace korva {
namespace {

// The head gives the power in whole watts and the rest with one decimal.
constexpr int kDecimals[kQuantities] = {0, 1, 1, 1, 1};

std::vector<std::string> SplitFields(const std::string& row) {
    // Opens a new field at each comma and does no quoting: an empty row gives one empty field, and
    // "a,,b" gives three.
    std::vector<std::string> fields(1);
    for (char c : row) {
        if (c == ',')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

}  // namespace

const char kTrendCsvHeader[] = "time,mode,power_w,diode_current_a,diode_temp_c,heat_sink_c,nlo_c";

std::string FormatReading(Quantity q, float value) {
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed,
                                kDecimals[static_cast<int>(q)]);
    float back = 0;
    const char* end = result.ptr;
    std::from_chars(text, end, back);
    // If the fixed text does not read back as the same float, the shortest exact form is used
    // instead. A power of 12.4 printed with 0 decimals is "12", which reads back as 12, so "12.4"
    // is written.
    if (back != value) result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string TrendCsvRow(const TrendSample& report, int utcOffsetSeconds) {
    std::string row = FormatIsoTime(report.time, utcOffsetSeconds);
    row += ',';
    if (const auto mode = report.Mode()) row += HeadModeLetters(*mode);
    for (int q = 0; q < kQuantities; ++q) {
        row += ',';
        if (const auto value = report.Value(static_cast<Quantity>(q)))
            row += FormatReading(static_cast<Quantity>(q), *value);
    }
    row += '\n';
    return row;
}

std::string TrendCsvText(const TrendStore& store, std::int64_t begin, std::int64_t end,
                         const std::function<int(std::int64_t)>& utcOffset) {
    std::string text = kTrendCsvHeader;
    text += '\n';
    // Takes entries from the first at or after begin and stops at the first at or after end;
    // status-error entries write no row.
    for (std::size_t i = store.FirstAtOrAfter(begin); i < store.Size(); ++i) {
        const TrendSample& entry = store[i];
        if (entry.time >= end) break;
        // The offset is asked for at each entry's own time, so rows on either side of a change in
        // local offset each get their own.
        if (entry.IsReport()) text += TrendCsvRow(entry, utcOffset(entry.time));
    }
    return text;
}

std::optional<TrendSample> ParseTrendCsvRow(const std::string& row) {
    const std::vector<std::string> fields = SplitFields(row);
    // The row must hold exactly the time, the mode and one field per quantity. An empty mode or
    // reading stays unset, but one that does not read refuses the whole row.
    if (fields.size() != 2 + kQuantities) return std::nullopt;
    const std::optional<std::int64_t> time = ParseIsoTime(fields[0]);
    if (!time) return std::nullopt;
    TrendSample sample;
    sample.time = *time;
    if (!fields[1].empty()) {
        const std::optional<HeadMode> mode = ReadHeadMode(fields[1]);
        if (!mode) return std::nullopt;
        sample.SetMode(mode);
    }
    for (int q = 0; q < kQuantities; ++q) {
        const std::string& field = fields[static_cast<std::size_t>(2 + q)];
        if (field.empty()) continue;
        const std::optional<double> value = ReadDecimalReading(field);
        if (!value) return std::nullopt;
        sample.SetValue(static_cast<Quantity>(q), static_cast<float>(*value));
    }
    return sample;
}

}  // namespace korva
