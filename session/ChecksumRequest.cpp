#include "session/ChecksumRequest.h"

#include "link/SafeMid.h"

namespace korva {

CChecksumRequest::CChecksumRequest() {
    SetCommand("?CHK");
    SetAcknowledge(true, "");
}

void CChecksumRequest::OnReply(const std::string& line) {
    if (line.empty()) return;
    if (Contains(line, "?CHK- ERR")) {
        Conclude(line, false);
    } else if (BeginsWith(line, "ERR")) {
        // The head refused an unchecked command, so it insists on checksums.
        Conclude(line, true);
    } else if (BeginsWith(line, "?CHK ERR")) {
        Conclude(line, false);
    } else if (Contains(line, "?CHK- ACK")) {
        // Checksums are off but allowed: ask for them; the answer to "!CHK+" concludes.
        SetCommand("!CHK+");
        command_.acknowledgeKey = "!CHK+";
        SetActive(true);
    } else if (Contains(line, "!CHK+")) {
        if (Contains(line, "ACK")) Conclude(line, true);
    } else if (Contains(line, "!CHK-") && Contains(line, "ACK")) {
        Conclude(line, false);
    }
}

void CChecksumRequest::Conclude(const std::string& line, bool useChecksum) {
    SetCommand("?CHK");
    command_.acknowledgeKey = "?CHK";
    useChecksum_ = useChecksum;
    Hand(line);
}

}  // namespace korva
