/*
 * Creates the seven requests every head keeps, numbered in tens from status (10) to timers (70);
 * the number is the sending priority, lowest first.
 */
#include "head/HeadRequests.h"

#include "geometry/WindowRequests.h"
#include "status/LevelRequest.h"
#include "status/StatusRequest.h"
#include "timers/DateTimeRequest.h"
#include "timers/TimerRequest.h"

namespace korva {

void MakeHeadRequests(PageRequests& requests) {
    requests.Make<CStatusRequest>(10);
    requests.Make<CLevelRequest>(20);
    requests.Make<CBeamStopRequest>(30);
    requests.Make<CGainRequest>(40);
    requests.Make<CDateTimeRequest>(50);
    requests.Make<CScanfailRequest>(60);
    requests.Make<CTimerRequest>(70);
}

}  // namespace korva
