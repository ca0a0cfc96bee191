#pragma once
// A head on the Qt event loop: the head and the adapter that wakes its session on the line's
// bytes and its deadline. The program makes one for each head it runs.

#include <string>

#include "head/Head.h"
#include "platform/QtSessionHost.h"

namespace korva {

class TransportRegistry;

class CQtHead {
public:
    // `registry` must outlive the head; nullptr: the serial ports and the relay.
    explicit CQtHead(std::string name, const TransportRegistry* registry = nullptr);
    ~CQtHead();
    CQtHead(const CQtHead&) = delete;
    CQtHead& operator=(const CQtHead&) = delete;

    Head& Get() { return head_; }
    CQtSessionHost& Host() { return host_; }

private:
    CQtSessionHost host_;
    Head head_;
};

}  // namespace korva
