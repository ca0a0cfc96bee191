/*
 * Registers the fixed request instances for each connection phase; registration order decides
 * which active request sends first, and each phase chooses which requests start active.
 */
#include "link/RequestSet.h"

#include "link/RequestList.h"

namespace korva {

std::vector<CRequest*> CRequestSet::All() {
    return {&error,   &remote, &checksum, &status,   &level,   &dateTime,
            &version, &timer,  &gain,     &beamStop, &scanfail};
}

void CRequestSet::RegisterChecksumPhase(CRequestList& list, bool activateChecksum) {
    list.Register(&remote);
    list.Register(&error);
    // The error request only listens, so any earlier activation is cleared.
    error.SetActive(false);
    list.Register(&checksum);
    checksum.SetActive(activateChecksum);
}

void CRequestSet::RegisterOnline(CRequestList& list) {
    list.Register(&remote);
    list.Register(&error);
    list.Register(&version);
    version.SetActive(true);
    list.Register(&status);
    status.SetActive(true);
    list.Register(&level);
    level.SetActive(true);
    list.Register(&beamStop);
    beamStop.SetActive(true);
    list.Register(&gain);
    gain.SetActive(true);
    // The date-time request is registered without activation here, so it sends only when something
    // activates it later.
    list.Register(&dateTime);
    list.Register(&scanfail);
    scanfail.SetActive(true);
    list.Register(&timer);
    timer.QueueTimerQueries();
}

}  // namespace korva
