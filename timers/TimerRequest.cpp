/*
 * Passes timer, level and status lines to the page, relays resets, and queues one read per timer.
 */
#include "timers/TimerRequest.h"

#include "link/SafeMid.h"

namespace korva {

CTimerRequest::CTimerRequest() {
    SetCommand("?TIMR T0");
}

void CTimerRequest::OnReply(const std::string& line) {
    for (const char* word : {"?TIMR", "/TIMR", "!TIMR", "?LEV", "?STAT"}) {
        if (Contains(line, word)) {
            // The first matching word hands the line, so a line holding several words is handed
            // only once.
            Hand(line);
            return;
        }
    }
}

void CTimerRequest::Reset() {
    if (onReset_) onReset_();
}

void CTimerRequest::QueueTimerQueries() {
    for (int timer = 0; timer < kTimerCount; ++timer) {
        const std::string query = "?TIMR T" + std::to_string(timer);
        QueueCommand(Command(query).AwaitingAcknowledge(query));
    }
    SetActive(true);
}

}  // namespace korva
