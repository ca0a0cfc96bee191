/*
 * A request that sends its query word and passes on only those reply lines that carry both that
 * word and "ACK".
 */
#include "geometry/WindowRequests.h"

#include "link/SafeMid.h"

namespace korva {

CWindowQueryRequest::CWindowQueryRequest(const std::string& query) : query_(query) {
    SetCommand(query);
    SetAcknowledge(true, "");
}

void CWindowQueryRequest::OnReply(const std::string& line) {
    if (!Contains(line, query_) || !Contains(line, "ACK")) return;
    Hand(line);
}

}  // namespace korva
