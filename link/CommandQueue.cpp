#include "link/CommandQueue.h"

namespace korva {

int CCommandQueue::Enqueue(CCommandEntry entry) {
    auto shared = std::make_shared<const CCommandEntry>(std::move(entry));
    if (!shared->coalescingKey.empty()) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if ((*it)->command.find(shared->coalescingKey) != std::string::npos) {
                // Only the queue's reference goes; a holder of the old entry keeps it.
                *it = std::move(shared);
                return -1;
            }
        }
    }
    entries_.push_back(std::move(shared));
    return Count();
}

bool CCommandQueue::TakeHead(std::string& command, std::string& coalescingKey,
                             bool& expectsAcknowledge, std::string& acknowledgeKey) {
    if (entries_.empty()) return false;
    const CommandEntryPtr head = std::move(entries_.front());
    entries_.pop_front();
    command = head->command;
    coalescingKey = head->coalescingKey;
    expectsAcknowledge = head->expectsAcknowledge;
    acknowledgeKey = head->acknowledgeKey;
    return true;
}

}  // namespace korva
