#pragma once
// Who gets a connection slot on a server that hosts we do not control can reach: each host
// holds at most a few connections, all hosts together a few more, and a newcomer from a host
// holding fewer than the greediest one takes that host's oldest connection instead of being
// turned away. So no host, allowed or not, can hold the slots another host needs for its calls.

#include <cstddef>
#include <string>
#include <vector>

namespace korva::rpc {

struct SlotLimits {
    std::size_t total = 16;
    std::size_t perHost = 4;
};

struct SlotDecision {
    bool admit = false;
    // The open connection that must give way (an index into the list given), or -1.
    int evict = -1;
};

// `open` lists the hosts of the open connections, oldest first. A host at its own limit makes
// room by giving up its own oldest connection; with all slots taken, the host holding the most
// (the one with the oldest connection among equals) gives way to a host holding fewer.
SlotDecision DecideSlot(const std::vector<std::string>& open, const std::string& newcomer,
                        const SlotLimits& limits);

}  // namespace korva::rpc
