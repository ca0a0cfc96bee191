#pragma once
// The pages' requests in the panel's sending order, for tests that run the session without the
// main window. The panel takes them from its page table; MainWindowEndToEndTest checks that
// table's order on the wire.

#include <vector>

#include "geometry/WindowRequests.h"
#include "status/LevelRequest.h"
#include "status/StatusRequest.h"
#include "timers/DateTimeRequest.h"
#include "timers/TimerRequest.h"

namespace korva::testing {

struct PanelRequests {
    CStatusRequest status;
    CLevelRequest level;
    CBeamStopRequest beamStop;
    CGainRequest gain;
    CDateTimeRequest dateTime;
    CScanfailRequest scanfail;
    CTimerRequest timer;

    std::vector<CRequest*> InSendingOrder() {
        return {&status, &level, &beamStop, &gain, &dateTime, &scanfail, &timer};
    }
};

}  // namespace korva::testing
