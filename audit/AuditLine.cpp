/*
 * Formats an audit record as one JSON line. The members go in a fixed order, each key and value
 * passed through JsonString. The time is written in ISO form with a UTC offset, taken from the
 * local zone at the record's own time unless a caller gives one.
 */
#include "audit/AuditLine.h"

#include "platform/JsonText.h"
#include "trends/TrendTime.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace korva {

namespace {

void AppendMember(std::string& out, const std::string& key, const std::string& value) {
    // A size above 1 means something follows the opening brace, so every member but the first gets
    // a comma.
    if (out.size() > 1) out += ',';
    out += JsonString(key);
    out += ':';
    out += JsonString(value);
}

}  // namespace

std::string FormatAuditTime(std::chrono::system_clock::time_point time, long offsetSeconds) {
    // Floor, not truncation toward zero, so that times before 1970 keep their calendar second.
    const auto ms = std::chrono::floor<std::chrono::milliseconds>(time.time_since_epoch());
    return FormatIsoTime(ms.count(), static_cast<int>(offsetSeconds));
}

long LocalOffsetSeconds(std::chrono::system_clock::time_point time) {
    const time_t seconds = std::chrono::system_clock::to_time_t(time);
    tm parts{};
    // If the local time cannot be worked out, the line falls back to offset zero.
    if (localtime_r(&seconds, &parts) == nullptr) return 0;
    return parts.tm_gmtoff;
}

std::string AuditJsonLine(const AuditRecord& record) {
    return AuditJsonLine(record, LocalOffsetSeconds(record.time));
}

std::string AuditJsonLine(const AuditRecord& record, long offsetSeconds) {
    std::string out = "{";
    AppendMember(out, "time", FormatAuditTime(record.time, offsetSeconds));
    AppendMember(out, "user", record.user);
    AppendMember(out, "host", record.host);
    AppendMember(out, "head", record.head);
    AppendMember(out, "action", record.action);
    if (record.command) AppendMember(out, "command", *record.command);
    for (const auto& [key, value] : record.extra) AppendMember(out, key, value);
    out += "}\n";
    return out;
}

}  // namespace korva
