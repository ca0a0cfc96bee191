#pragma once
// What the session asks its host to watch of its line: the line's bytes while it is open and
// has not failed (a hung-up tty stays readable for ever, so a failed line is no longer watched
// and the silence watchdog ends it in its own time), and its room for bytes while a line is half
// written. Keeps the host from being told the same twice.

#include "session/SessionHost.h"

namespace korva {

class Transport;

class LineWatch {
public:
    explicit LineWatch(SessionHost& host) : host_(host) {}

    void Opened(Transport& line) {
        failed_ = false;
        writable_ = false;
        host_.WatchLine(&line);
    }
    void Closed() {
        writable_ = false;
        host_.WatchLine(nullptr);
    }
    // True the first time: the caller logs it.
    bool Failed() {
        if (failed_) return false;
        failed_ = true;
        host_.WatchLine(nullptr);
        return true;
    }
    bool HasFailed() const { return failed_; }
    void WantWritable(bool on) {
        if (failed_ || on == writable_) return;
        writable_ = on;
        host_.WatchWritable(on);
    }

private:
    SessionHost& host_;
    bool failed_ = false;
    bool writable_ = false;
};

}  // namespace korva
