/*
 * Plays a line device on a pseudo-terminal. The constructor opens the slave side as an extra
 * descriptor, used only for its termios, and starts Run on a thread. Run polls the master, answers
 * each CR-ended line with "OK <line>" and says a TICK every 200 ms. The destructor sets quit_ and
 * joins before closing that descriptor.
 */
#include "bench/relay-attack/SoakHead.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

namespace korva::bench {

SoakHead::SoakHead() {
    if (!pty_.Ok()) return;
    line_ = ::open(pty_.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    thread_ = std::thread(&SoakHead::Run, this);
}

SoakHead::~SoakHead() {
    quit_ = true;
    if (thread_.joinable()) thread_.join();
    if (line_ >= 0) ::close(line_);
}

bool SoakHead::EnableFlowControl() {
    termios flow{};
    if (::tcgetattr(line_, &flow) != 0) return false;
    flow.c_iflag |= IXON;
    return ::tcsetattr(line_, TCSANOW, &flow) == 0;
}

void SoakHead::HoldWrites(bool hold) {
    pty_.Send(hold ? "\x13" : "\x11");
}

void SoakHead::Run() {
    using Clock = std::chrono::steady_clock;
    std::string pending;
    unsigned long tick = 0;
    auto nextTick = Clock::now();
    while (!quit_) {
        const std::string got = pty_.Received(10, 0);
        received_ += got.size();
        pending += got;
        for (std::size_t end; (end = pending.find('\r')) != std::string::npos;) {
            pty_.Say("OK " + pending.substr(0, end));
            pending.erase(0, end + 1);
        }
        if (pending.size() > 4096) pending.clear();  // a long text without its end
        if (Clock::now() >= nextTick) {
            pty_.Say("TICK " + std::to_string(tick++));
            // nextTick moves in fixed steps rather than from now, so a late loop sends its missed
            // ticks on later passes, one per pass.
            nextTick += std::chrono::milliseconds(200);
        }
    }
}

}  // namespace korva::bench
