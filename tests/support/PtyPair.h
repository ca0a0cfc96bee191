#pragma once
// A pseudo-terminal pair for tests: the test plays the head on the master side while the code
// under test opens the slave by its path, exactly as it would open a serial device. This is the
// one head end of the tests; korva-headsim (SimulatedHead.h) is the other head. The pair also
// keeps a descriptor of the slave so that tests can read its line settings back.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace korva::testing {

class PtyPair {
public:
    PtyPair() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        const char* name = ::ptsname(master_);
        if (name == nullptr) return;
        slavePath_ = name;
        observer_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
        // The head side sees raw bytes too: no echo, no line discipline on what we read back.
        termios raw{};
        if (::tcgetattr(master_, &raw) == 0) {
            ::cfmakeraw(&raw);
            ::tcsetattr(master_, TCSANOW, &raw);
        }
    }
    ~PtyPair() {
        if (observer_ >= 0) ::close(observer_);
        if (master_ >= 0) ::close(master_);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool Ok() const { return master_ >= 0 && observer_ >= 0 && !slavePath_.empty(); }
    const std::string& SlavePath() const { return slavePath_; }

    // The slave's line settings as the driver holds them.
    termios SlaveSettings() const {
        termios settings{};
        ::tcgetattr(observer_, &settings);
        return settings;
    }

    // The head goes away: the slave side is hung up.
    void HangUp() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

    // What the head sends.
    bool Send(const std::string& bytes) const {
        return ::write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }

    // What the head sends, however long: written as the line takes it (the pseudo-terminal
    // holds a few kilobytes) until all is written or the line took nothing for `stallMs`.
    bool SendAll(const std::string& bytes, int stallMs = 2000) const {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::write(master_, bytes.data() + sent, bytes.size() - sent);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
                continue;
            }
            pollfd room{master_, POLLOUT, 0};
            if (::poll(&room, 1, stallMs) != 1 || (room.revents & POLLOUT) == 0) return false;
        }
        return true;
    }

    // What the head sends, returning once the slave side holds it: the tty layer hands bytes
    // across asynchronously, and a test that ticks the link must know the bytes are there.
    bool Deliver(const std::string& bytes) const {
        if (!Send(bytes)) return false;
        pollfd ready{observer_, POLLIN, 0};
        return ::poll(&ready, 1, 2000) == 1 && (ready.revents & POLLIN) != 0;
    }

    // Everything the panel has written so far. The tty layer hands bytes across asynchronously,
    // so wait up to `firstMs` for something to arrive, then gather until the line stays quiet.
    std::string Received(int firstMs = 500, int quietMs = 30) const {
        std::string got;
        int waitMs = firstMs;
        for (;;) {
            pollfd ready{master_, POLLIN, 0};
            if (::poll(&ready, 1, waitMs) <= 0 || (ready.revents & POLLIN) == 0) break;
            char buffer[4096];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) break;
            got.append(buffer, static_cast<size_t>(n));
            waitMs = quietMs;
        }
        return got;
    }

    // The head says one line (a carriage return appended).
    void Say(const std::string& line) const { Send(line + "\r"); }

    // The lines the panel has written so far, split at carriage returns; an unfinished line
    // waits for the next call.
    std::vector<std::string> HeardLines(int firstMs = 20) {
        pending_ += Received(firstMs, 20);
        std::vector<std::string> lines;
        std::size_t end;
        while ((end = pending_.find('\r')) != std::string::npos) {
            lines.push_back(pending_.substr(0, end));
            pending_.erase(0, end + 1);
        }
        return lines;
    }

private:
    std::string pending_;
    int master_ = -1;
    int observer_ = -1;
    std::string slavePath_;
};

}  // namespace korva::testing
