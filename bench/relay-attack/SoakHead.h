#pragma once
// The head of the relay attack soak, played on a pseudo-terminal: it answers each line it
// receives with "OK <line>", says "TICK <n>" five times a second on its own, and can hold the
// relay's writes up with XOFF, as a slow head on software flow control does (the line's flow
// control is turned on through a descriptor of our own, opened before the relay claims it).

#include <atomic>
#include <string>
#include <thread>

#include "tests/support/PtyPair.h"

namespace korva::bench {

class SoakHead {
public:
    SoakHead();
    ~SoakHead();
    SoakHead(const SoakHead&) = delete;
    SoakHead& operator=(const SoakHead&) = delete;

    bool Ok() const { return pty_.Ok() && line_ >= 0; }
    const std::string& Path() const { return pty_.SlavePath(); }
    // Once the relay has set the line up: XOFF and XON take effect from now on.
    bool EnableFlowControl();
    // Stops (XOFF) or resumes (XON) what the relay writes.
    void HoldWrites(bool hold);
    // Bytes received from the relay so far.
    std::uint64_t Received() const { return received_; }

private:
    void Run();

    korva::testing::PtyPair pty_;
    int line_ = -1;
    std::atomic<bool> quit_{false};
    std::atomic<std::uint64_t> received_{0};
    std::thread thread_;
};

}  // namespace korva::bench
