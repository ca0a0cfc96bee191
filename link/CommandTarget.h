#pragma once
// A window that can be told "something happened" by number. Requests and pages hold one of
// these instead of a window, so that protocol code stays free of any toolkit.

namespace korva {

class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    // Queue the notification; it is handled after the caller has returned to the event loop.
    virtual void PostCommand(int id) = 0;
    // Handle the notification before returning (from another thread: block until handled).
    virtual void SendCommand(int id) = 0;
};

}  // namespace korva
