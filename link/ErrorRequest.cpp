/*
 * Turns reply lines into error texts kept in a bounded queue, posting one notification per text;
 * the owner takes them oldest first with TakeErrorText.
 */
#include "link/ErrorRequest.h"

#include "link/Notifications.h"
#include "link/SafeMid.h"

namespace korva {

CErrorRequest::CErrorRequest() {
    SetCommand("?ERROR");
}

void CErrorRequest::OnReply(const std::string& line) {
    if (line.empty()) return;
    const long errorAt = Find(line, "?ERROR");
    // One line may match several checks and then hands several texts, each notified separately.
    if (errorAt >= 0) Hand(SafeMid(line, errorAt));
    if (Contains(line, "Connection-Error")) Hand("Connection-Error");
    if (Contains(line, "EO")) Hand("Error occured ->" + line);
}

void CErrorRequest::Hand(std::string text) {
    // When full, the oldest text gives way to the newest.
    if (errorTexts_.size() >= kMaxPendingTexts) errorTexts_.pop_front();
    errorTexts_.push_back(std::move(text));
    Notify(notify::kErrorText);
}

std::string CErrorRequest::TakeErrorText() {
    if (errorTexts_.empty()) return {};
    std::string text = std::move(errorTexts_.front());
    errorTexts_.pop_front();
    return text;
}

std::string CErrorRequest::ErrorText() const {
    return errorTexts_.empty() ? std::string() : errorTexts_.front();
}

}  // namespace korva
