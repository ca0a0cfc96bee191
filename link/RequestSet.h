#pragma once
// One instance of every request kind, and the sets of them that each connection phase
// registers. Registration order is sending priority, so the order lives here, once.

#include <vector>

#include "link/ChecksumRequest.h"
#include "link/DateTimeRequest.h"
#include "link/ErrorRequest.h"
#include "link/LevelRequest.h"
#include "link/RemoteRequest.h"
#include "link/StatusRequest.h"
#include "link/TimerRequest.h"
#include "link/VersionRequest.h"
#include "link/WindowRequests.h"

namespace korva {

class CRequestList;

struct CRequestSet {
    CErrorRequest error;
    CRemoteRequest remote;
    CChecksumRequest checksum;
    CStatusRequest status;
    CLevelRequest level;
    CDateTimeRequest dateTime;
    CVersionRequest version;
    CTimerRequest timer;
    CGainRequest gain;
    CBeamStopRequest beamStop;
    CScanfailRequest scanfail;

    std::vector<CRequest*> All();

    // Checksum negotiation (activateChecksum) and going offline (listening only): the remote,
    // error and checksum requests.
    void RegisterChecksumPhase(CRequestList& list, bool activateChecksum);
    // Online: everything the pages need, queried once in this order, then polled.
    void RegisterOnline(CRequestList& list);
};

}  // namespace korva
