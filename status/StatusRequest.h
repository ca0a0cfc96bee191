#pragma once
// The status page's request: polls "?STAT" (and "?WORK" for the operating hours) on the request
// tick, carries the page's operation commands, and hands status, hours and level reports and
// beam-mode acknowledgements to the page.

#include <optional>
#include <string>

#include "link/Request.h"
#include "status/StatusReport.h"

namespace korva {

class CStatusRequest : public CRequest {
public:
    // "?WORK" goes out with the first poll and with every 30th after it.
    static constexpr int kHoursPollStep = 2000;
    static constexpr int kHoursPollPeriod = 60000;

    CStatusRequest();

    // Queues an operation command (mode or level). A level command keeps one place in the queue,
    // keyed by the level command word of the head's laser version; all wait for their "ACK".
    void SetCommand(const std::string& text) override;
    void OnReply(const std::string& line) override;
    void OnTick(int counter) override;
    // The hours countdown survives, so the "?WORK" rhythm carries on across reconnects; a new
    // connection's first report is no change of mode.
    void Reset() override {
        ClearQueue();
        reported_.reset();
        commanded_.reset();
    }

    // "!LEV" for laser versions above 4.1, "!RUN" for older heads.
    std::string LevelCommandWord() const;

    int HoursCountdown() const { return hoursCountdown_; }

private:
    // A report's mode: a change the panel did not command has "?LEV" asked once.
    void NoteMode(std::optional<HeadMode> mode);

    int hoursCountdown_ = 0;
    std::optional<HeadMode> reported_;   // the mode of the last report
    std::optional<HeadMode> commanded_;  // the mode last asked for, until a report shows it
};

}  // namespace korva
