#include "status/StatusRequest.h"

#include "link/DeviceVersion.h"
#include "link/Notifications.h"
#include "link/SafeMid.h"

namespace korva {

CStatusRequest::CStatusRequest() {
    CRequest::SetCommand("?STAT");
}

std::string CStatusRequest::LevelCommandWord() {
    return VersionNumber(DeviceVersion::Current().laserVersion) > 4.1 ? "!LEV" : "!RUN";
}

void CStatusRequest::SetCommand(const std::string& text) {
    if (text.empty()) return;
    const std::string key = LevelCommandWord();
    QueueCommand(text, Contains(text, key) ? key : std::string(), true, text);
    SetActive(true);
}

void CStatusRequest::OnReply(const std::string& line) {
    if (!Contains(line, "?STAT") && !Contains(line, "?LEV") && !Contains(line, "?WORK") &&
        !Contains(line, "!MODUL") && !Contains(line, "!FIXED"))
        return;
    Notify(notify::kReplyReady, line);
}

void CStatusRequest::OnTick(int counter) {
    if (counter != 1000) return;
    // A poll still waiting in the queue is replaced, not doubled.
    QueueCommand("?STAT", "?STAT", false, "?STAT");
    SetActive(true);
    const bool hoursDue = hoursCountdown_ <= kHoursPollStep;
    hoursCountdown_ -= kHoursPollStep;
    if (hoursDue) {
        QueueCommand("?WORK", "", false, "?WORK");
        hoursCountdown_ = kHoursPollPeriod;
    }
}

}  // namespace korva
