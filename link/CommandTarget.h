#pragma once
// A window that can be told "something happened" by number, with the text it concerns (the
// reply line, for a reply). Requests and pages hold one of these instead of a window, so that
// protocol code stays free of any toolkit.

#include <string>

namespace korva {

class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    // Queue the notification; it is handled after the caller has returned to the event loop,
    // with its own copy of the text, so a later line can never overwrite an earlier one.
    virtual void Post(int id, const std::string& text) = 0;
    // A notification that carries nothing but its number.
    void PostCommand(int id) { Post(id, std::string()); }
};

}  // namespace korva
