#pragma once
// Watches for a pulled device to come back (a USB adapter plugged in again): looked for once a
// second, and given a few tries once it is there, since a node that has just come back may not
// be usable at once (its permissions are set a moment later).

#include <functional>
#include <string>

#include "link/LinkClock.h"

namespace korva {

class DeviceReturnWatch {
public:
    static constexpr LinkDuration kPeriod{1000};
    static constexpr int kAttempts = 3;

    // Starts watching from `now`.
    void Start(LinkTime now) {
        attemptsLeft_ = kAttempts;
        at_ = now + kPeriod;
    }
    void Stop() { at_ = kNever; }
    bool Watching() const { return at_ != kNever; }
    // When the watch looks next (kNever: not watching).
    LinkTime Next() const { return at_; }

    // At its time: true when an open should be tried now (the device is there and tries are
    // left). The next look is a period later either way.
    bool Due(LinkTime now, bool present) {
        if (!Watching() || now < at_) return false;
        at_ = now + kPeriod;
        if (!present) {
            attemptsLeft_ = kAttempts;
            return false;
        }
        if (attemptsLeft_ <= 0) return false;  // back, but refusing: wait for the next return
        --attemptsLeft_;
        return true;
    }

private:
    LinkTime at_ = kNever;
    int attemptsLeft_ = 0;
};

}  // namespace korva
