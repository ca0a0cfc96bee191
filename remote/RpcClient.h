#pragma once
// One remote procedure call on a TCP connection of its own: connect, bind, request, wait for
// the response, close. Every step has a deadline, so an unreachable host or a peer that
// accepts and never answers costs at most the connect and call time-outs.

#include <cstdint>
#include <string>

#include "remote/RpcPdu.h"

namespace korva::rpc {

struct CallTarget {
    std::string host;  // a dotted IPv4 address or a host name
    std::uint16_t port = 0;
    std::string localAddress;  // empty: any; otherwise the address to call from
    int connectTimeoutMs = 2000;
    int callTimeoutMs = 3000;
};

struct CallOutcome {
    bool ok = false;
    // What failed, with the peer: "connect 10.0.0.7:1004: timed out".
    std::string error;
    // The peer's address as resolved (set once the host name was resolved).
    std::string peerAddress;
};

// Calls `opnum` of `iface` with the marshalled `stub`; the procedures have no results, so a
// response of any content counts as success and a fault as failure.
CallOutcome CallProcedure(const CallTarget& target, const SyntaxId& iface, std::uint16_t opnum,
                          const Bytes& stub);

}  // namespace korva::rpc
