#pragma once
// One server-side association, without the socket: takes whole PDUs as they arrive, answers
// binds for the one interface served, reassembles fragmented requests and hands each complete
// call to the dispatcher. Malformed input gets a bind_nak or a fault, or asks for the
// connection to be closed; it never throws and never waits. What a peer can make it hold is
// capped: a handful of presentation contexts, one call's stub.

#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "remote/RpcPdu.h"

namespace korva::rpc {

class ServerConnection {
public:
    // Runs one call: 0 when done, otherwise the fault status to send back.
    using Dispatch = std::function<std::uint32_t(std::uint16_t opnum, const Bytes& stub)>;

    // Stubs larger than this are refused: our calls carry one protocol line.
    static constexpr std::size_t kMaxStub = 256 * 1024;
    // Contexts one association may hold. The interface has one abstract syntax and one
    // transfer syntax, so a client needs one; proposals beyond these are rejected.
    static constexpr std::size_t kMaxContexts = 4;

    ServerConnection(const SyntaxId& iface, std::string secondaryAddress, Dispatch dispatch);

    // Handles one whole PDU, appending any replies to `out`. False: send `out`, then close.
    bool Handle(const std::uint8_t* pdu, std::size_t size, Bytes& out);

    // Whether a bind has been answered with a bind_ack.
    bool Bound() const { return bound_; }
    // Complete requests handled so far, answered or faulted.
    std::uint64_t Calls() const { return calls_; }
    std::size_t ContextsHeld() const { return accepted_.size(); }

private:
    bool HandleBind(const Header& header, const std::uint8_t* pdu, std::size_t size, Bytes& out);
    bool HandleRequest(const Header& header, const std::uint8_t* pdu, std::size_t size, Bytes& out);
    ContextResult Judge(const PresentationContext& context) const;

    SyntaxId iface_;
    std::string secondaryAddress_;
    Dispatch dispatch_;
    std::set<std::uint16_t> accepted_;
    std::uint32_t assocGroup_ = 0;
    bool bound_ = false;
    std::uint64_t calls_ = 0;

    // The request being reassembled from fragments.
    bool inCall_ = false;
    std::uint32_t callId_ = 0;
    std::uint16_t contextId_ = 0;
    std::uint16_t opnum_ = 0;
    Bytes stub_;
};

}  // namespace korva::rpc
