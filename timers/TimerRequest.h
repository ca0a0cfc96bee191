#pragma once
// The timer page's request: reads the seven timer records when a connection comes up, carries
// the page's "/TIMR" writes, and hands timer lines (and the status and level lines the setting
// dialog needs) to the page synchronously, so the page always reads the line that notified it.

#include <functional>
#include <string>
#include <utility>

#include "link/Request.h"

namespace korva {

class CTimerRequest : public CRequest {
public:
    static constexpr int kTimerCount = 7;

    // The acknowledge settings are the timer page's business; it sets them before each write.
    CTimerRequest();

    void OnReply(const std::string& line) override;
    // Tells the page the connection changed so it locks its rows.
    void Reset() override;
    void SetResetHandler(std::function<void()> handler) { onReset_ = std::move(handler); }
    // The seven records are read once per connection, not polled.
    void OnOnline() override { QueueTimerQueries(); }

    // Queues "?TIMR T0" to "?TIMR T6", each acknowledged by its own text, and activates.
    void QueueTimerQueries();

private:
    std::function<void()> onReset_;
};

}  // namespace korva
