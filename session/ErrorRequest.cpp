/*
 * Asks "?ERROR" and passes each nonempty reply containing "?ERROR" or "EO" on as an error text.
 */
#include "session/ErrorRequest.h"

#include "link/SafeMid.h"

namespace korva {

CErrorRequest::CErrorRequest() {
    SetCommand("?ERROR");
}

void CErrorRequest::OnReply(const std::string& line) {
    if (line.empty()) return;
    const long errorAt = Find(line, "?ERROR");
    if (errorAt >= 0) Hand(SafeMid(line, errorAt));
    if (Contains(line, "EO")) Hand("Error occured ->" + line);
}

}  // namespace korva
