/*
 * Orders the pages' requests for sending by stably sorting pointers to the entries, so the entries
 * themselves keep the order they were made in.
 */
#include "head/PageRequests.h"

#include <algorithm>

namespace korva {

std::vector<CRequest*> PageRequests::InSendingOrder() const {
    std::vector<const Entry*> sorted;
    for (const Entry& entry : entries_) sorted.push_back(&entry);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Entry* a, const Entry* b) { return a->priority < b->priority; });
    std::vector<CRequest*> requests;
    for (const Entry* entry : sorted) requests.push_back(entry->request.get());
    return requests;
}

}  // namespace korva
