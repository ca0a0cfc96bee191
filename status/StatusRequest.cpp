#include "status/StatusRequest.h"

#include "link/SafeMid.h"

namespace korva {

CStatusRequest::CStatusRequest() {
    CRequest::SetCommand("?STAT");
}

std::string CStatusRequest::LevelCommandWord() const {
    return VersionNumber(Version().laserVersion) > 4.1 ? "!LEV" : "!RUN";
}

void CStatusRequest::SetCommand(const std::string& text) {
    if (text.empty()) return;
    const std::string key = LevelCommandWord();
    QueueCommand(
        Command(text).CoalescedBy(Contains(text, key) ? key : std::string()).AwaitingAcknowledge());
    SetActive(true);
}

void CStatusRequest::OnReply(const std::string& line) {
    if (!Contains(line, "?STAT") && !Contains(line, "?LEV") && !Contains(line, "?WORK") &&
        !Contains(line, "!MODUL") && !Contains(line, "!FIXED"))
        return;
    Hand(line);
}

void CStatusRequest::OnTick(int counter) {
    if (counter != 1000) return;
    // A poll still waiting in the queue is replaced, not doubled.
    QueueCommand(Command("?STAT").CoalescedBy("?STAT").AnsweredBy("?STAT"));
    SetActive(true);
    const bool hoursDue = hoursCountdown_ <= kHoursPollStep;
    hoursCountdown_ -= kHoursPollStep;
    if (hoursDue) {
        QueueCommand(Command("?WORK").AnsweredBy("?WORK"));
        hoursCountdown_ = kHoursPollPeriod;
    }
}

}  // namespace korva
