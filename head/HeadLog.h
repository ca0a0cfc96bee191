#pragma once
// One head's Messages log: time-stamped lines written by its link and session, the last 101 kept
// for the Messages window (none kept while the operator has ticked Stop), and every line handed
// to whoever listens (the window, a --log file), Stop or not, the moment it is written.

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "link/LogSink.h"

namespace korva {

class HeadLog : public CLogSink {
public:
    static constexpr int kMaxLines = 101;
    // The stamp that starts each line; the local time's "YYYY-MM-DD,hh:mm:ss, " unless a test
    // gives its own.
    using Stamp = std::function<std::string()>;
    using Listener = std::function<void(const std::string& stampedLine)>;

    explicit HeadLog(Stamp stamp = Stamp());

    // Stamps the text (stored unchanged after the stamp: a carriage return stays in it).
    void Append(const std::string& text) override;

    void SetStopped(bool stopped) { stopped_ = stopped; }
    bool IsStopped() const { return stopped_; }
    void Clear() { lines_.clear(); }
    // The kept lines, oldest first, as stamped.
    const std::deque<std::string>& Lines() const { return lines_; }

    // Returns a number that RemoveListener takes.
    int AddListener(Listener listener);
    void RemoveListener(int id);

private:
    Stamp stamp_;
    bool stopped_ = false;
    std::deque<std::string> lines_;
    std::vector<std::pair<int, Listener>> listeners_;
    int nextListener_ = 0;
};

}  // namespace korva
