/*
 * Hooks a head's operator recorder to an audit trail. A failed append becomes a message on stderr
 * and in the head's log, while the caller is still told it failed.
 */
#include "audit/HeadAudit.h"

#include <cstdio>

namespace korva {

namespace {

void SayNotWritten(AuditTrail& trail, Head* head, const std::string& what,
                   const std::string& reason) {
    const std::string text =
        "Audit trail: " + what + " not recorded in " + trail.Path() + ": " + reason;
    std::fprintf(stderr, "korva-control: %s\n", text.c_str());
    // A null head (an alarm naming none) gets only the stderr line.
    if (head) head->Log().Append(text);
}

}  // namespace

void AuditOperatorActions(AuditTrail& trail, Head& head) {
    // Captures by reference, so trail and head must outlive the recorder; the head the recorder is
    // handed is not used.
    head.SetOperatorRecorder([&trail, &head](const Head&, const OperatorAction& action) {
        AuditAction(trail, head, action);
    });
}

void StopAuditing(Head& head) {
    head.SetOperatorRecorder(nullptr);
}

bool AuditAction(AuditTrail& trail, Head& head, const OperatorAction& action) {
    AuditRecord record = trail.Record(head.Name(), action.action);
    record.command = action.command;
    // An empty link adds no key.
    if (!action.link.empty()) record.extra.emplace_back("link", action.link);
    std::string reason;
    if (trail.Append(record, &reason)) return true;
    std::string what = "'" + action.action + "'";
    if (action.command) what += " (" + *action.command + ")";
    SayNotWritten(trail, &head, what, reason);
    return false;
}

bool AuditAlarm(AuditTrail& trail, Head* head, const AlarmEvent& event) {
    std::string reason;
    if (trail.AppendAlarm(event, &reason)) return true;
    SayNotWritten(trail, head,
                  std::string("alarm ") + ChangeWord(event.change) + " '" + event.text + "'",
                  reason);
    return false;
}

}  // namespace korva
