/*
 * Implements the level request that the beam-mode page sends through. SetCommand arms it for a
 * "?LEV", "!MODUL" or "!FIXED" command, OnReply marks an acknowledging answer as seen and passes
 * it on through Hand, and OnTick at counter 1000 either settles the request or counts down and
 * calls SetActive(true) again; all three share awaitingReply_ and replySeen_.
 */
#include "status/LevelRequest.h"

#include "link/SafeMid.h"

namespace korva {

CLevelRequest::CLevelRequest() {
    // Calls the base directly, so the filter and the flag changes of the override below are
    // skipped.
    CRequest::SetCommand("?LEV");
    SetAcknowledge(false, "");
}

void CLevelRequest::SetCommand(const std::string& text) {
    if (!Contains(text, "?LEV") && !Contains(text, "!MODUL") && !Contains(text, "!FIXED")) return;
    CRequest::SetCommand(text);
    awaitingReply_ = true;
    replySeen_ = false;
    SetActive(true);
}

void CLevelRequest::OnReply(const std::string& line) {
    if (!awaitingReply_ || line.empty()) return;
    const long levelAt = Find(line, "?LEV");
    if (levelAt >= 0) {
        // "ACK" only counts if it comes after the "?LEV" in the line.
        if (Find(line, "ACK", levelAt) >= 0) Accept(line);
    } else if (Contains(line, "!MODUL") || Contains(line, "!FIXED")) {
        if (Contains(line, "ACK")) Accept(line);
    } else {
        // Any other line in between makes the answer count as not seen.
        replySeen_ = false;
    }
}

void CLevelRequest::Accept(const std::string& line) {
    replySeen_ = true;
    Hand(line);
}

void CLevelRequest::OnTick(int counter) {
    if (counter != 1000 || !awaitingReply_) return;
    if (replySeen_) {
        awaitingReply_ = false;
        replySeen_ = false;
        retriesLeft_ = kRetries;
        return;
    }
    // Held at 0 rather than counting down forever: every further tick re-sends.
    if (retriesLeft_ > 0) --retriesLeft_;
    // With kRetries at 3, the third unanswered tick is the first to call SetActive(true).
    if (retriesLeft_ <= 0) SetActive(true);
}

}  // namespace korva
