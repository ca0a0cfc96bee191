/*
 * Serves a request's commands: queued page commands come first, in order, and the default command
 * is returned whenever the own queue is empty.
 */
#include "link/Request.h"

namespace korva {

void CRequest::QueueCommand(Command command) {
    ownQueue_.Enqueue(std::move(command));
}

Command CRequest::NextCommand() {
    Command next;
    if (ownQueue_.TakeHead(next)) return next;
    return command_;
}

void CRequest::SetAcknowledge(bool expectsAcknowledge, const std::string& key) {
    command_.expectsAcknowledge = expectsAcknowledge;
    command_.acknowledgeKey = (expectsAcknowledge && key.empty()) ? command_.text : key;
}

void CRequest::Send(const std::string& command, const std::string& coalescingKey,
                    const std::string& acknowledgeKey) {
    // Page writes inherit the default command's acknowledge flag, so SetAcknowledge also governs
    // them.
    QueueCommand(Command(command, coalescingKey, command_.expectsAcknowledge, acknowledgeKey));
    SetActive(true);
}

}  // namespace korva
