#include "link/Request.h"

#include "link/CommandTarget.h"

namespace korva {

void CRequest::QueueCommand(const std::string& command, const std::string& coalescingKey,
                            bool expectsAcknowledge, const std::string& acknowledgeKey) {
    ownQueue_.Enqueue(CCommandEntry{command, acknowledgeKey, coalescingKey, expectsAcknowledge});
}

void CRequest::NextCommand(std::string& command, std::string& coalescingKey,
                           bool& expectsAcknowledge, std::string& acknowledgeKey) {
    if (ownQueue_.TakeHead(command, coalescingKey, expectsAcknowledge, acknowledgeKey)) return;
    command = commandText_;
    coalescingKey = coalescingKey_;
    expectsAcknowledge = expectsAcknowledge_;
    acknowledgeKey = acknowledgeKey_;
}

void CRequest::SetAcknowledge(bool expectsAcknowledge, const std::string& key) {
    expectsAcknowledge_ = expectsAcknowledge;
    acknowledgeKey_ = (expectsAcknowledge && key.empty()) ? commandText_ : key;
}

void CRequest::Send(const std::string& command, const std::string& coalescingKey,
                    const std::string& acknowledgeKey) {
    QueueCommand(command, coalescingKey, expectsAcknowledge_, acknowledgeKey);
    SetActive(true);
}

void CRequest::Notify(int id, const std::string& line) {
    if (owner_) owner_->Post(id, line);
}

}  // namespace korva
