#include "timers/DateTimeRequest.h"

#include "link/Notifications.h"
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
        Notify(notify::kReplyReady, line);
    }
}

}  // namespace korva
