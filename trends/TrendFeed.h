#pragma once
// Where the panel's status answers enter the trends: each status report (and each error answer
// or loss of the head) becomes an entry of the store, stamped by the trends' clock, or is folded
// into the newest one when the head sends faster than the panel polls; every report is also a
// row of the record file when one is kept, folded or not. Whoever shows the store hears of each
// entry and each fold.

#include <functional>
#include <string>

#include "trends/TrendRecorder.h"
#include "trends/TrendStore.h"
#include "trends/TrendTime.h"

namespace korva {

class TrendFeed {
public:
    explicit TrendFeed(TrendClock clock = TrendClock::System(),
                       TrendFolding folding = kPanelFolding);

    // A reply of the status page's request, any of them: status reports and "?STAT ERROR"
    // answers are taken, the rest (hours, level, beam mode) is not the trends' business.
    void OnStatusReply(const std::string& line);
    // A "?ERROR" answer: a mark in the trends, unless it says there is no fault.
    void OnErrorAnswer(const std::string& text);
    // The status shown is gone (the head stopped answering, or the panel let go of the port):
    // no reading joins across this moment.
    void OnStatusLost();

    // From now on every report is appended to `path` (see TrendRecorder). False, with the reason
    // in `error`, when the file cannot be opened.
    bool RecordTo(const std::string& path, std::string* error);
    bool IsRecording() const { return recorder_.IsOpen(); }
    // Why the record file stopped taking rows; empty while it takes them (or there is none).
    const std::string& RecordError() const { return recordError_; }

    const TrendStore& Store() const { return store_; }
    const TrendClock& Clock() const { return clock_; }
    // Called after each new or folded entry. Keep it cheap: it runs for every report, window open
    // or not.
    void SetListener(std::function<void()> listener) { listener_ = std::move(listener); }

private:
    void Add(const TrendSample& sample);

    TrendClock clock_;
    TrendStore store_;
    TrendRecorder recorder_;
    std::string recordError_;
    std::function<void()> listener_;
};

}  // namespace korva
