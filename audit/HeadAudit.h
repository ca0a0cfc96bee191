#pragma once
// A head's operator actions into the audit trail: each is written and on the disk before the
// head's session is handed anything of it. A line that cannot be written is said in the head's
// Messages log and on stderr, and the action goes on: a panel that stops obeying because a disk
// is full is worse than a gap in its record, which the log then shows.

#include <string>

#include "audit/AuditTrail.h"
#include "head/Head.h"

namespace korva {

// From now on `head` records its operator actions in `trail`; both must outlive the recording
// (StopAuditing or the head's end).
void AuditOperatorActions(AuditTrail& trail, Head& head);
void StopAuditing(Head& head);

// Writes the line of `action` on `head`; on failure says so in the head's log and on stderr.
// Returns whether the line is on the disk.
bool AuditAction(AuditTrail& trail, Head& head, const OperatorAction& action);
// The same for an alarm's change; `head` (the one the event names, or nullptr) hears of a
// failure in its log.
bool AuditAlarm(AuditTrail& trail, Head* head, const AlarmEvent& event);

}  // namespace korva
