/*
 * Parses the head's version answer into the shared DeviceVersion, re-arms itself on an error
 * answer up to kRetries times, and passes each acknowledged answer on through Hand.
 */
#include "session/VersionRequest.h"

#include "link/SafeMid.h"

namespace korva {

CVersionRequest::CVersionRequest(DeviceVersion& into) : into_(into) {
    SetCommand("?VER RV1.1 MLV1.0");
    SetAcknowledge(false, "?VER");
}

void CVersionRequest::OnReply(const std::string& line) {
    // Lines without "?VER" are not for this request and are dropped without being handed on.
    const long versionAt = Find(line, "?VER");
    if (versionAt < 0) return;

    if (!Contains(line, "ACK")) {
        // An unacknowledged line uses up a retry only when it carries "ERR"; any other
        // unacknowledged line is ignored. Reset refills the count.
        if (Contains(line, "ERR") && retriesLeft_ > 0) {
            SetActive(true);
            --retriesLeft_;
        }
        return;
    }

    DeviceVersion& version = into_;
    const long laserAt = Find(line, "LV", versionAt + 2);
    if (laserAt >= 0) {
        const long start = laserAt + 2;
        const long end = Find(line, " ", start);
        // E.g. "LV4.20 " yields "4.20"; an empty value keeps the previous version.
        const std::string value =
            end < 0 ? SafeMid(line, start) : SafeMid(line, start, end - start);
        if (!value.empty()) version.laserVersion = value;
    }
    const long hardwareAt = Find(line, "LHW");
    if (hardwareAt >= 0) {
        const long start = hardwareAt + 3;
        const long end = Find(line, " ", start);
        // A bare "LHW" says nothing; it must not wipe out the code the support check relies on.
        if (end > start) {
            const std::string token = SafeMid(line, start, end - start);
            // E.g. "LHWABC5 " gives code "ABC" and revision "5"; a token that ends the line with
            // no space after it is not read.
            version.hardwareCode = SafeMid(token, 0, 3);
            version.hardwareRevision = SafeMid(token, 3);
        }
    }
    Hand(line);
}

}  // namespace korva
