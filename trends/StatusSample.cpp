/*
 * Makes a trend sample from one reply line. A "?STAT" line with "ACK" becomes a report with its
 * mode and whatever readings parse. A "?STAT ERROR" line without "ACK" becomes a status-error
 * mark, and anything else yields nothing.
 */
#include "trends/StatusSample.h"

#include "link/Numbers.h"
#include "link/SafeMid.h"

namespace korva {

std::optional<TrendSample> SampleFromStatusReply(const std::string& line, std::int64_t time) {
    TrendSample sample;
    sample.time = time;
    // As on the status page: a report counts with its "ACK", an error answer without one.
    if (BeginsWith(line, "?STAT") && Contains(line, "ACK")) {
        const StatusReportParts parts = SplitStatusReport(line);
        if (!parts.hasModeToken) return std::nullopt;
        sample.kind = EntryKind::Report;
        sample.SetMode(parts.mode);
        for (int q = 0; q < kQuantities; ++q) {
            const int field = static_cast<int>(kQuantityField[q]);
            // A quantity whose field the report did not carry, or whose text is not a decimal,
            // stays unset, and the sample is still kept.
            if (field >= parts.valueCount) continue;
            const std::optional<double> reading =
                ReadDecimalReading(parts.values[static_cast<std::size_t>(field)]);
            if (reading) sample.SetValue(static_cast<Quantity>(q), static_cast<float>(*reading));
        }
        return sample;
    }
    if (!Contains(line, "ACK") && Contains(line, "?STAT ERROR")) {
        sample.kind = EntryKind::StatusError;
        return sample;
    }
    return std::nullopt;
}

}  // namespace korva
