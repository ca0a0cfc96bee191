/*
 * A request that sends "DATE" with acknowledgement on and passes acknowledged lines naming DATE or
 * TIME to Hand.
 */
#include "timers/DateTimeRequest.h"

#include "link/SafeMid.h"

namespace korva {

CDateTimeRequest::CDateTimeRequest() {
    SetCommand("DATE");
    SetAcknowledge(true, "");
}

void CDateTimeRequest::OnReply(const std::string& line) {
    if (!Contains(line, "ACK")) return;
    for (const char* word : {"DATE", "TIME"}) {
        if (!Contains(line, word)) continue;
        Hand(line);
    }
}

}  // namespace korva
