#pragma once
// A queued command (or a received line) and the queue it waits in. Used by every request for
// the commands a page asked it to send, and by the link for its send and receive queues.
//
// Entries are shared: whoever holds a CommandEntryPtr keeps that entry alive even after the
// queue has replaced or dropped it.

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "link/Command.h"

namespace korva {

using CCommandEntry = Command;

using CommandEntryPtr = std::shared_ptr<const CCommandEntry>;

class CCommandQueue {
public:
    // With a non-empty coalescing key, the first queued entry (from the head) whose command
    // contains the key is replaced in place by the new entry; otherwise the entry is appended.
    // Returns the number of entries after an append, -1 after a replacement.
    int Enqueue(CCommandEntry entry);

    // Unlinks the head entry and copies it out; false when the queue is empty.
    bool TakeHead(Command& command);

    void Clear() { entries_.clear(); }
    int Count() const { return static_cast<int>(entries_.size()); }
    bool Empty() const { return entries_.empty(); }

    // The entries in queue order, shared with the queue (for inspection and tests).
    std::vector<CommandEntryPtr> Snapshot() const { return {entries_.begin(), entries_.end()}; }

private:
    std::list<CommandEntryPtr> entries_;
};

}  // namespace korva
