#pragma once
// A session host that is never asked anything, for heads a test never connects.

#include "session/SessionHost.h"

namespace korva::testing {

class IdleSessionHost : public SessionHost {
public:
    void WatchLine(Transport*) override {}
    void WatchWritable(bool) override {}
    void ArmDeadline(LinkTime) override {}
};

}  // namespace korva::testing
