/*
 * Sets "/REMOTE+" with acknowledgement on; only reply lines containing "REMOTE" are handed on.
 */
#include "session/RemoteRequest.h"

#include "link/SafeMid.h"

namespace korva {

CRemoteRequest::CRemoteRequest() {
    SetCommand("/REMOTE+");
    SetAcknowledge(true, "");
}

void CRemoteRequest::OnReply(const std::string& line) {
    if (!Contains(line, "REMOTE")) return;
    Hand(line);
}

}  // namespace korva
