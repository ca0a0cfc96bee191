/*
 * Turns a stream of whole PDUs into replies for one association. Handle checks the header, then
 * sends binds and alter_contexts to HandleBind, which judges each proposed context with Judge and
 * records the ids it accepts. Requests go to HandleRequest, which gathers fragments into one stub
 * and calls the dispatcher once the last fragment arrives. A call on a context that no bind
 * accepted is faulted, so a client must bind before it calls. Calls go one at a time: a first
 * fragment while another call is open closes the connection.
 */
#include "remote/RpcServerConnection.h"

#include <atomic>
#include <utility>

namespace korva::rpc {

namespace {

std::uint32_t NewAssociationGroup() {
    static std::atomic<std::uint32_t> next{0x4b520001};
    return next++;
}

void Append(Bytes& out, const Bytes& pdu) {
    out.insert(out.end(), pdu.begin(), pdu.end());
}

}  // namespace

ServerConnection::ServerConnection(const SyntaxId& iface, std::string secondaryAddress,
                                   Dispatch dispatch)
    : iface_(iface),
      secondaryAddress_(std::move(secondaryAddress)),
      dispatch_(std::move(dispatch)) {}

bool ServerConnection::Handle(const std::uint8_t* pdu, std::size_t size, Bytes& out) {
    Header header;
    const HeaderCheck check = ReadHeader(pdu, size, header);
    if (check != HeaderCheck::kOk) {
        // A bind of another protocol version is told which one we speak.
        if (check == HeaderCheck::kBadVersion && header.type == PacketType::kBind)
            Append(out, BuildBindNak(header.callId, reject::kProtocolVersionNotSupported));
        return false;
    }
    // A fragment length that differs from the bytes handed in closes the connection rather than
    // reading past them or ignoring the rest.
    if (header.fragLength != size) return false;
    switch (header.type) {
        case PacketType::kBind:
        case PacketType::kAlterContext:
            return HandleBind(header, pdu, size, out);
        case PacketType::kRequest:
            return HandleRequest(header, pdu, size, out);
        case PacketType::kCancel:
            return true;  // our calls finish at once; there is nothing to cancel
        // Drops the half-gathered call, so the next first fragment starts cleanly instead of
        // faulting as a call that overlaps an open one.
        case PacketType::kOrphaned:
            inCall_ = false;
            stub_.clear();
            return true;
        default:
            return false;  // replies and unknown types have no business reaching a server
    }
}

ContextResult ServerConnection::Judge(const PresentationContext& context) const {
    ContextResult verdict;
    if (IsFeatureNegotiation(context.abstract)) {
        // No optional feature is implemented, so none is granted.
        verdict.result = result::kNegotiateAck;
        verdict.reason = 0;
        return verdict;
    }
    // Same uuid and major version, and any minor up to ours: a context of minor 0 is accepted by
    // an interface of minor 1, but not the reverse.
    if (context.abstract.uuid != iface_.uuid || context.abstract.major != iface_.major ||
        context.abstract.minor > iface_.minor) {
        verdict.result = result::kProviderRejection;
        verdict.reason = result::kAbstractSyntaxNotSupported;
        return verdict;
    }
    for (const SyntaxId& transfer : context.transfers) {
        if (transfer == kNdr20) {
            verdict.result = result::kAcceptance;
            verdict.transfer = kNdr20;
            return verdict;
        }
    }
    verdict.result = result::kProviderRejection;
    verdict.reason = result::kTransferSyntaxesNotSupported;
    return verdict;
}

bool ServerConnection::HandleBind(const Header& header, const std::uint8_t* pdu, std::size_t size,
                                  Bytes& out) {
    const bool isBind = header.type == PacketType::kBind;
    BindBody body;
    // Authenticated binds and empty context lists are refused: a bind gets a bind_nak, an
    // alter_context gets a fault, and either way the connection closes.
    if (header.authLength != 0 || !ParseBind(pdu, size, body) || body.contexts.empty()) {
        if (isBind)
            Append(out, BuildBindNak(header.callId, reject::kNotSpecified));
        else
            Append(out, BuildFault(header.callId, 0, status::kProtocolError, true));
        return false;
    }
    BindAckBody ack;
    ack.maxXmitFrag = ack.maxRecvFrag = NegotiatedFragmentSize(body.maxXmitFrag, body.maxRecvFrag);
    // The group is fixed by the first bind, taking the client's if it named one and a fresh one
    // otherwise; later binds and alter_contexts keep it.
    if (assocGroup_ == 0)
        assocGroup_ = body.assocGroup != 0 ? body.assocGroup : NewAssociationGroup();
    ack.assocGroup = assocGroup_;
    if (isBind) ack.secondaryAddress = secondaryAddress_;
    for (const PresentationContext& context : body.contexts) {
        ContextResult verdict = Judge(context);
        if (verdict.result == result::kAcceptance) {
            // A context already held may be proposed again; a new one only while there is room,
            // so that alter_context after alter_context cannot make us hold ever more.
            if (accepted_.count(context.id) == 0 && accepted_.size() >= kMaxContexts) {
                // Starts from a blank result so that the transfer syntax Judge filled in is not
                // sent with the rejection. Example: with ids 0 to 3 held, a proposal of id 5 lands
                // here, while id 2 proposed again is accepted.
                verdict = ContextResult{};
                verdict.result = result::kProviderRejection;
                verdict.reason = result::kLocalLimitExceeded;
            } else {
                accepted_.insert(context.id);
            }
        }
        // One result per proposal, in proposal order, whether accepted or not.
        ack.results.push_back(verdict);
    }
    Append(out, BuildBindAck(header.callId, ack,
                             isBind ? PacketType::kBindAck : PacketType::kAlterContextResponse));
    // Set even when every context was rejected, because the bind was still answered with an ack.
    bound_ = true;
    return true;
}

bool ServerConnection::HandleRequest(const Header& header, const std::uint8_t* pdu,
                                     std::size_t size, Bytes& out) {
    RequestBody body;
    if (header.authLength != 0) {
        Append(out, BuildFault(header.callId, 0, status::kAccessDenied, true));
        return false;
    }
    if (!ParseRequest(pdu, size, body)) {
        Append(out, BuildFault(header.callId, 0, status::kProtocolError, true));
        return false;
    }
    if (header.flags & flag::kFirst) {
        if (inCall_) {
            // A new call while the last one is unfinished: fragments were lost or mixed.
            Append(out, BuildFault(header.callId, body.contextId, status::kProtocolError, true));
            return false;
        }
        inCall_ = true;
        callId_ = header.callId;
        contextId_ = body.contextId;
        opnum_ = body.opnum;
        stub_ = std::move(body.stub);
    } else {
        if (!inCall_ || header.callId != callId_) {
            Append(out, BuildFault(header.callId, body.contextId, status::kProtocolError, true));
            return false;
        }
        stub_.insert(stub_.end(), body.stub.begin(), body.stub.end());
    }
    // Checked on the gathered total: two fragments of 200 KiB each (409600 bytes) exceed 262144
    // and close the connection, though each one alone fits.
    if (stub_.size() > kMaxStub) {
        Append(out, BuildFault(callId_, contextId_, status::kProtocolError, true));
        return false;
    }
    if (!(header.flags & flag::kLast)) return true;

    inCall_ = false;
    // Counted before the context check, so a faulted call still counts, and Serve still moves its
    // deadline on to the idle timeout.
    ++calls_;
    Bytes stub = std::move(stub_);
    // A moved-from vector has no guaranteed state; clearing it leaves an empty stub for the next
    // call.
    stub_.clear();
    // An unknown context is faulted but keeps the connection open, since the stream is still in
    // step.
    if (accepted_.count(contextId_) == 0) {
        Append(out, BuildFault(callId_, contextId_, status::kUnknownInterface, true));
        return true;
    }
    const std::uint32_t faultStatus =
        dispatch_ ? dispatch_(opnum_, stub) : status::kUnknownInterface;
    if (faultStatus == 0)
        Append(out, BuildResponse(callId_, contextId_));
    else
        Append(out, BuildFault(callId_, contextId_, faultStatus, true));
    return true;
}

}  // namespace korva::rpc
