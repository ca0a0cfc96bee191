#pragma once
// A clock that stands still until the test moves it: the link's and the session's timing rules
// are checked in virtual time, whatever the machine's load.

#include <chrono>

#include "link/DeviceLink.h"
#include "link/LinkClock.h"

namespace korva::testing {

struct VirtualClock {
    // Far from the clock's epoch, so that "long ago" is a time too.
    LinkTime now = LinkTime{} + std::chrono::hours(24);
    LinkClock Fn() {
        return [this] { return now; };
    }
    void Advance(LinkDuration by) { now += by; }
};

// 50 ms of the link's life: whatever the line has is read, and whatever is due is done.
inline void Step(CDeviceLink& link, VirtualClock& clock) {
    clock.Advance(LinkDuration(50));
    link.ReadAvailable();
    link.Service();
}

}  // namespace korva::testing
