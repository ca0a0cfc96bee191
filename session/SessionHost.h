#pragma once
// What the session needs from the event loop it runs in: to be told when its line has bytes or
// room for more, and to be woken once at its next deadline. The program's host is a thin Qt
// adapter; tests drive the session by hand with a clock of their own.

#include "link/LinkClock.h"

namespace korva {

class Transport;

class SessionHost {
public:
    virtual ~SessionHost() = default;
    // Watch `line` for bytes: its descriptor or, without one, its wake-up. nullptr: stop.
    virtual void WatchLine(Transport* line) = 0;
    // While on, also say when the watched line can take bytes again.
    virtual void WatchWritable(bool on) = 0;
    // One single-shot wake-up; a new one replaces the last; kNever: none.
    virtual void ArmDeadline(LinkTime when) = 0;
};

}  // namespace korva
