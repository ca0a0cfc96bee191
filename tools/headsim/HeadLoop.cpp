#include "tools/headsim/HeadLoop.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <thread>

namespace korva::headsim {

namespace {

double MonotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

long long LocalCivilSeconds() {
    time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return static_cast<long long>(now) + local.tm_gmtoff;
}

}  // namespace

void LineAssembler::Feed(const char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        char c = bytes[i];
        if (c == '\r') {
            if (!discarding_ && !partial_.empty()) lines_.push_back(partial_);
            partial_.clear();
            discarding_ = false;
        } else if (c == '\n' && partial_.empty()) {
            continue;
        } else if (!discarding_) {
            partial_ += c;
            if (partial_.size() > kMaxLine) {
                partial_.clear();
                discarding_ = true;
            }
        }
    }
}

bool LineAssembler::Take(std::string& line) {
    if (lines_.empty()) return false;
    line = lines_.front();
    lines_.erase(lines_.begin());
    return true;
}

HeadLoop::HeadLoop(const HeadOptions& options, PseudoTerminal& line, TrafficLog& log,
                   StableLink* link)
    : options_(options),
      line_(line),
      log_(log),
      simulator_(options, Moment{0, LocalCivilSeconds()}),
      startedAt_(MonotonicSeconds()),
      link_(link) {}

void HeadLoop::Unplug(double elapsed) {
    log_.Write("--", "line pulled: " + line_.SlavePath() + " closed, link removed");
    line_.Close();
    if (link_ != nullptr) link_->Remove();
    peerPresent_ = false;
    DropOutput("line pulled");
    unplugged_ = true;
    pulledOnce_ = true;
    unpluggedAt_ = elapsed;
}

void HeadLoop::Replug() {
    std::string error;
    unplugged_ = false;
    if (!line_.Open(error)) {
        log_.Write("--", "line could not come back: " + error);
        return;
    }
    if (link_ != nullptr && !options_.linkPath.empty() &&
        !link_->Create(options_.linkPath, line_.SlavePath(), error))
        log_.Write("--", "link could not come back: " + error);
    log_.Write("--", "head on " + line_.SlavePath());
}

Moment HeadLoop::Now() const {
    return Moment{MonotonicSeconds() - startedAt_, LocalCivilSeconds()};
}

void HeadLoop::Send(const std::string& line) {
    if (options_.lineRate > 0) {
        paced_.push_back(line);
        return;
    }
    Emit(line);
}

void HeadLoop::Emit(const std::string& line) {
    log_.Write("TX", line);
    output_ += line;
    output_ += options_.crlf ? "\r\n" : "\r";
}

void HeadLoop::Pace(double elapsed) {
    if (options_.lineRate <= 0) return;
    // The bytes a serial line would have carried since the last turn. An idle line saves up no
    // more than 50 ms worth; a line goes as soon as the budget is positive and may overdraw it,
    // so that lines longer than any saving still go, and the average rate holds.
    paceBudget_ =
        std::min(paceBudget_ + (elapsed - pacedAt_) * options_.lineRate, options_.lineRate / 20);
    pacedAt_ = elapsed;
    while (!paced_.empty() && paceBudget_ > 0) {
        paceBudget_ -= static_cast<double>(paced_.front().size() + 1);
        Emit(paced_.front());
        paced_.pop_front();
    }
}

void HeadLoop::WriteOut() {
    while (!output_.empty()) {
        ssize_t n = ::write(line_.MasterFd(), output_.data(), output_.size());
        if (n > 0) {
            output_.erase(0, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EIO) Hangup();
        return;  // EAGAIN: the rest goes when the line has room again
    }
}

void HeadLoop::Hangup() {
    if (peerPresent_) log_.Write("--", "line closed by the other side");
    peerPresent_ = false;
    DropOutput("line closed");
    line_.DropUnreadOutput();
}

void HeadLoop::DropOutput(const char* why) {
    // Every line put into the output ends with a carriage return; a line half written still has
    // its own waiting, so counting them counts the lines that never arrive whole.
    const auto lines = std::count(output_.begin(), output_.end(), '\r');
    if (lines > 0)
        log_.Write("--", std::string(why) + ": " + std::to_string(lines) + " unsent lines dropped");
    output_.clear();
    output_.shrink_to_fit();
}

void HeadLoop::FollowPullSchedule(double elapsed) {
    const bool pulled = simulator_.LineUnplugged(elapsed);
    if (pulled && !unplugged_) {
        Unplug(elapsed);
    } else if (!pulled && unplugged_) {
        Replug();
    }
}

void HeadLoop::AddHostileBytes(const Moment& now) {
    const std::string garbage = simulator_.Garbage(now);
    if (peerPresent_) output_ += garbage;
    const long longLine = simulator_.LongLineDue(now);
    if (longLine > 0 && peerPresent_) {
        log_.Write("--", "long line of " + std::to_string(longLine) + " bytes");
        output_.append(static_cast<size_t>(longLine), 'L');
        output_ += '\r';
    }
}

void HeadLoop::Run(const std::atomic<bool>& stop) {
    char buffer[512];
    while (!stop.load()) {
        const double elapsed = Now().elapsed;
        if (options_.hangupEvery > 0) {
            FollowPullSchedule(elapsed);
        } else if (!pulledOnce_ && options_.hangupAfter >= 0 && elapsed >= options_.hangupAfter) {
            Unplug(elapsed);
        }
        if (unplugged_) {
            if (options_.hangupEvery <= 0 && options_.returnAfter >= 0 &&
                elapsed >= unpluggedAt_ + options_.returnAfter)
                Replug();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        if (line_.MasterFd() < 0) break;  // pulled, and it could not come back
        pollfd p{line_.MasterFd(), POLLIN, 0};
        if (!output_.empty()) p.events |= POLLOUT;
        // Paced lines go out in small steps, as a serial line would carry them.
        int ready = ::poll(&p, 1, paced_.empty() ? 50 : 5);
        if (ready < 0 && errno != EINTR) break;
        if (stop.load()) break;

        bool hungUp = ready > 0 && (p.revents & POLLHUP) != 0 && (p.revents & POLLIN) == 0;
        if (ready > 0 && (p.revents & POLLIN) != 0) {
            ssize_t n = ::read(line_.MasterFd(), buffer, sizeof buffer);
            if (n > 0) {
                assembler_.Feed(buffer, static_cast<size_t>(n));
            } else if (n < 0 && errno == EIO) {
                hungUp = true;
            }
        }
        if (hungUp) {
            Hangup();
            // With no slave open the master reports HUP at once on every poll; sleep instead
            // of spinning until the panel opens the line again.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } else if (!peerPresent_) {
            log_.Write("--", "line opened by the other side");
            peerPresent_ = true;
        }

        Moment now = Now();
        std::string received;
        while (assembler_.Take(received)) {
            log_.Write("RX", received);
            for (const std::string& reply : simulator_.OnLine(received, now)) Send(reply);
        }
        // Lines the head sends by itself reach nobody while the line is closed.
        for (const std::string& unasked : simulator_.Poll(now)) {
            if (peerPresent_) Send(unasked);
        }
        if (peerPresent_) {
            Pace(now.elapsed);
        } else {
            paced_.clear();
        }
        // Noise is raw bytes, never a line: not logged byte by byte, only when it begins.
        const std::string noise = simulator_.Noise(now);
        if (!noise.empty() && peerPresent_) {
            if (!noiseLogged_) log_.Write("--", "noise from now on");
            noiseLogged_ = true;
            output_ += noise;
        }
        AddHostileBytes(now);
        if (peerPresent_) WriteOut();
    }
}

}  // namespace korva::headsim
