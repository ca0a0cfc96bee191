#include "remote/ConnectionQuota.h"

#include <map>

namespace korva::rpc {

namespace {

int OldestOf(const std::vector<std::string>& open, const std::string& host) {
    for (std::size_t i = 0; i < open.size(); ++i)
        if (open[i] == host) return static_cast<int>(i);
    return -1;
}

}  // namespace

SlotDecision DecideSlot(const std::vector<std::string>& open, const std::string& newcomer,
                        const SlotLimits& limits) {
    std::map<std::string, std::size_t> held;
    for (const std::string& host : open) ++held[host];
    const std::size_t own = held[newcomer];
    SlotDecision decision;
    if (own >= limits.perHost) {
        // Its newest connection is the one a client is waiting on; a stale one goes.
        decision.admit = true;
        decision.evict = OldestOf(open, newcomer);
        return decision;
    }
    if (open.size() < limits.total) {
        decision.admit = true;
        return decision;
    }
    // Walking oldest first finds, among hosts holding equally many, the one holding the oldest.
    std::string greediest;
    std::size_t most = 0;
    for (const std::string& host : open) {
        if (held[host] > most) {
            most = held[host];
            greediest = host;
        }
    }
    if (most > own) {
        decision.admit = true;
        decision.evict = OldestOf(open, greediest);
    }
    return decision;
}

}  // namespace korva::rpc
