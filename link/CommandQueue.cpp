#include "link/CommandQueue.h"

#include <new>

namespace korva {

int CCommandQueue::Enqueue(CCommandEntry entry) {
    // Out of memory is reported as -1 with the queue untouched; nothing may throw past here.
    try {
        auto shared = std::make_shared<const CCommandEntry>(std::move(entry));
        if (!shared->coalescingKey.empty()) {
            for (auto it = entries_.begin(); it != entries_.end(); ++it) {
                if ((*it)->text.find(shared->coalescingKey) != std::string::npos) {
                    // Only the queue's reference goes; a holder of the old entry keeps it.
                    *it = std::move(shared);
                    return -1;
                }
            }
        }
        entries_.push_back(std::move(shared));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return Count();
}

bool CCommandQueue::TakeHead(Command& command) {
    if (entries_.empty()) return false;
    const CommandEntryPtr head = std::move(entries_.front());
    entries_.pop_front();
    command = *head;
    return true;
}

}  // namespace korva
