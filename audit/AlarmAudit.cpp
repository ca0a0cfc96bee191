/*
 * Turns an alarm event into an audit record carrying the event's own time and head and the
 * identity's user and host, with no command.
 */
#include "audit/AlarmAudit.h"

namespace korva {

AuditRecord AlarmAuditRecord(const AlarmEvent& event, const AuditIdentity& identity) {
    AuditRecord record;
    record.time = event.time;
    record.user = identity.user;
    record.host = identity.host;
    record.head = event.head;
    record.action = event.change == AlarmChange::Acknowledged ? "acknowledge" : "alarm";
    record.extra = {{"change", ChangeWord(event.change)},
                    {"alarm", event.text},
                    {"severity", event.critical ? "critical" : "normal"}};
    return record;
}

}  // namespace korva
