#include "remote/RpcClient.h"

#include <arpa/inet.h>

#include <atomic>

#include "remote/SocketIo.h"

namespace korva::rpc {

namespace {

std::uint32_t NextCallId() {
    static std::atomic<std::uint32_t> next{1};
    return next++;
}

std::string BindRefusal(const BindAckBody& ack) {
    if (ack.results.empty()) return "bind refused";
    return "bind refused (result " + std::to_string(ack.results[0].result) + ", reason " +
           std::to_string(ack.results[0].reason) + ")";
}

}  // namespace

CallOutcome CallProcedure(const CallTarget& target, const SyntaxId& iface, std::uint16_t opnum,
                          const Bytes& stub) {
    CallOutcome outcome;
    const std::string where = target.host + ":" + std::to_string(target.port);
    std::string reason;

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(target.port);
    if (!ResolveIpv4(target.host, to.sin_addr, reason)) {
        outcome.error = "resolve " + target.host + ": " + reason;
        return outcome;
    }
    outcome.peerAddress = AddressText(to.sin_addr);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(INADDR_ANY);
    if (!target.localAddress.empty() &&
        ::inet_pton(AF_INET, target.localAddress.c_str(), &from.sin_addr) != 1) {
        outcome.error = "connect " + where + ": bad local address " + target.localAddress;
        return outcome;
    }

    const auto connectDeadline = Clock::now() + std::chrono::milliseconds(target.connectTimeoutMs);
    Socket socket = ConnectBefore(to, from, connectDeadline, reason);
    if (!socket.Valid()) {
        outcome.error = "connect " + where + ": " + reason;
        return outcome;
    }

    const auto deadline = Clock::now() + std::chrono::milliseconds(target.callTimeoutMs);
    auto fail = [&](const std::string& what) {
        outcome.error = "call " + where + ": " + what;
        return outcome;
    };
    PduFramer framer;
    Bytes pdu;
    const std::uint32_t bindId = NextCallId();
    if (!SendAll(socket.Fd(), BuildBind(bindId, iface), deadline, reason)) return fail(reason);
    if (!ReceivePdu(socket.Fd(), framer, pdu, deadline, reason)) return fail(reason);
    Header header;
    ReadHeader(pdu.data(), pdu.size(), header);
    if (header.type == PacketType::kBindNak) {
        std::uint16_t nakReason = 0;
        ParseBindNak(pdu.data(), pdu.size(), nakReason);
        return fail("bind rejected (reason " + std::to_string(nakReason) + ")");
    }
    BindAckBody ack;
    if (!ParseBindAck(pdu.data(), pdu.size(), ack) || header.callId != bindId)
        return fail("unexpected answer to bind");
    if (ack.results.empty() || ack.results[0].result != result::kAcceptance)
        return fail(BindRefusal(ack));

    const std::uint32_t callId = NextCallId();
    const std::uint16_t fragment =
        ack.maxRecvFrag >= kMinFragmentSize ? ack.maxRecvFrag : kMinFragmentSize;
    for (const Bytes& piece : BuildRequest(callId, 0, opnum, stub, fragment))
        if (!SendAll(socket.Fd(), piece, deadline, reason)) return fail(reason);

    // The response may come in fragments; only the last one ends the call.
    for (;;) {
        if (!ReceivePdu(socket.Fd(), framer, pdu, deadline, reason)) return fail(reason);
        if (ReadHeader(pdu.data(), pdu.size(), header) != HeaderCheck::kOk)
            return fail("unreadable answer");
        if (header.callId != callId) return fail("answer to another call");
        if (header.type == PacketType::kFault) {
            std::uint32_t faultStatus = 0;
            if (!ParseFault(pdu.data(), pdu.size(), faultStatus)) return fail("unreadable fault");
            return fail(DescribeFault(faultStatus));
        }
        ResponseBody response;
        if (header.type != PacketType::kResponse ||
            !ParseResponse(pdu.data(), pdu.size(), response))
            return fail("unexpected answer to request");
        if (header.flags & flag::kLast) break;
    }
    outcome.ok = true;
    return outcome;
}

}  // namespace korva::rpc
