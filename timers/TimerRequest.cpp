#include "timers/TimerRequest.h"

#include "link/Notifications.h"
#include "link/SafeMid.h"

namespace korva {

CTimerRequest::CTimerRequest() {
    SetCommand("?TIMR T0");
}

void CTimerRequest::OnReply(const std::string& line) {
    for (const char* word : {"?TIMR", "/TIMR", "!TIMR", "?LEV", "?STAT"}) {
        if (Contains(line, word)) {
            Notify(notify::kReplyReady, line);
            return;
        }
    }
}

void CTimerRequest::Reset() {
    Notify(notify::kTimerReset, std::string());
}

void CTimerRequest::QueueTimerQueries() {
    for (int timer = 0; timer < kTimerCount; ++timer) {
        const std::string query = "?TIMR T" + std::to_string(timer);
        QueueCommand(query, "", true, query);
    }
    SetActive(true);
}

}  // namespace korva
