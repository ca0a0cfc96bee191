#pragma once
// An alarm's change as a line of the audit trail, so that the trail says when each alarm
// started and ended and who acknowledged it. A raise or a clear is the action "alarm"; an
// acknowledgement, which an operator gives, is "acknowledge". Both carry the keys "change"
// ("raised", "cleared", "acknowledged"), "alarm" (the alarm's text) and "severity"
// ("critical" or "normal"), and no "command": nothing is sent to the head. The time is the
// alarm's own (when it changed), not when the line was written.

#include "alarms/AlarmEvent.h"
#include "audit/AuditRecord.h"
#include "audit/AuditTrail.h"

namespace korva {

AuditRecord AlarmAuditRecord(const AlarmEvent& event, const AuditIdentity& identity);

}  // namespace korva
