#pragma once
// The audit trail's line format: one JSON object per line, keys "time", "user", "host", "head",
// "action", then "command" when one was sent, then any further keys of the record. Every text
// comes out as valid UTF-8 JSON whatever bytes it holds, so one line is always one object.

#include <chrono>
#include <string>

#include "audit/AuditRecord.h"

namespace korva {

// `time` in ISO 8601 with milliseconds and the offset from UTC: "2026-12-17T02:13:05.042+01:00".
// `offsetSeconds` is the local time's offset at that moment (east of UTC positive).
std::string FormatAuditTime(std::chrono::system_clock::time_point time, long offsetSeconds);
// The offset of the local time zone (TZ) from UTC at `time`, in seconds.
long LocalOffsetSeconds(std::chrono::system_clock::time_point time);

// The record's line with its time in the local zone, ending in "\n".
std::string AuditJsonLine(const AuditRecord& record);
// The same with a given offset from UTC, for tests and for zones decided elsewhere.
std::string AuditJsonLine(const AuditRecord& record, long offsetSeconds);

}  // namespace korva
