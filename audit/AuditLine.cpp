#include "audit/AuditLine.h"

#include "platform/JsonText.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace korva {

namespace {

void AppendMember(std::string& out, const std::string& key, const std::string& value) {
    if (out.size() > 1) out += ',';
    out += JsonString(key);
    out += ':';
    out += JsonString(value);
}

}  // namespace

std::string FormatAuditTime(std::chrono::system_clock::time_point time, long offsetSeconds) {
    using namespace std::chrono;
    // Floor, not truncation toward zero, so that times before 1970 keep their calendar second.
    const auto sinceEpoch = floor<milliseconds>(time.time_since_epoch());
    const auto wholeSeconds = floor<seconds>(sinceEpoch);
    const int millis = static_cast<int>((sinceEpoch - wholeSeconds).count());  // 0..999
    const time_t local = static_cast<time_t>(wholeSeconds.count()) + offsetSeconds;
    tm parts{};
    gmtime_r(&local, &parts);
    const char sign = offsetSeconds < 0 ? '-' : '+';
    const int offsetMinutes = static_cast<int>(std::labs(offsetSeconds) / 60 % (24 * 60));
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02d:%02d",
                  parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                  parts.tm_min, parts.tm_sec, millis, sign, offsetMinutes / 60, offsetMinutes % 60);
    return text;
}

long LocalOffsetSeconds(std::chrono::system_clock::time_point time) {
    const time_t seconds = std::chrono::system_clock::to_time_t(time);
    tm parts{};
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
