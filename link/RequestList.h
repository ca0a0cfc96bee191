#pragma once
// The requests registered for the current connection phase. Registration order is sending
// priority: the earliest registered active request is served first.

#include <functional>
#include <string>
#include <vector>

#include "link/Command.h"

namespace korva {

class CRequest;

class CRequestList {
public:
    // Appends the request and returns the new next serial (the first registration returns 1).
    int Register(CRequest* request);
    // Resets every registered request in order, then unregisters all; serials continue.
    void ClearAll();
    // Serves the earliest registered active request; false when none is active.
    bool NextActiveCommand(Command& command);
    void BroadcastReply(const std::string& line);
    // The poll rhythm: each registered request's OnTick with the counter value the requests
    // act on.
    void BroadcastTick(int counter);
    // True when a registered request is active.
    bool HasActive() const;
    // Called whenever a registered request is activated (a page queued a command).
    void SetActivationListener(std::function<void()> listener) { activated_ = std::move(listener); }

    void RestartNumbering() { nextSerial_ = 0; }
    int Count() const { return static_cast<int>(nodes_.size()); }
    // The registered requests, in registration order.
    std::vector<CRequest*> Registered() const;

private:
    // The request keeps the number it was registered with; the node needs only the request.
    struct Node {
        CRequest* request;
    };
    std::vector<Node> nodes_;
    std::function<void()> activated_;
    int nextSerial_ = 0;
};

}  // namespace korva
