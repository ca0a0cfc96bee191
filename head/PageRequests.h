#pragma once
// The pages' requests: made by the entries of the page table, each with its sending priority,
// kept for as long as the main window lives, and handed to the session in sending order.

#include <memory>
#include <utility>
#include <vector>

#include "link/Request.h"

namespace korva {

class PageRequests {
public:
    // Makes a request of the kind, sent with the priority: a lower number goes first.
    template <typename Request>
    Request& Make(int priority) {
        auto request = std::make_unique<Request>();
        Request& made = *request;
        entries_.push_back(Entry{priority, std::move(request)});
        return made;
    }

    // Lowest priority first; of equal priorities, the one made first.
    std::vector<CRequest*> InSendingOrder() const;

    // The request of the kind made already (by the head), or else a new one with the priority.
    template <typename Request>
    Request& Get(int priority) {
        if (Request* found = Find<Request>()) return *found;
        return Make<Request>(priority);
    }

    // The first request of the kind that was made, or nullptr.
    template <typename Request>
    Request* Find() const {
        for (const Entry& entry : entries_)
            if (auto* found = dynamic_cast<Request*>(entry.request.get())) return found;
        return nullptr;
    }

private:
    struct Entry {
        int priority;
        std::unique_ptr<CRequest> request;
    };
    std::vector<Entry> entries_;
};

}  // namespace korva
