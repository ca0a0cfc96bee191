// Feeds arbitrary bytes, as a TCP stream in arbitrary pieces, to the server side of the remote
// link's DCE/RPC (framing, bind handling, fragment reassembly, the stub decoders of every
// procedure) and to the client's reply parsers, and checks what comes out: every reply a
// whole, well-formed packet, every decoded text within the bytes it came from, never more
// contexts held than the cap.

#include <cstddef>
#include <cstdint>
#include <string>

#include "remote/RpcPdu.h"
#include "remote/RpcServerConnection.h"
#include "remote/RpcStubs.h"

namespace {

using korva::rpc::Bytes;

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// Every reply the server writes must be a sequence of whole packets a client can frame.
void CheckReplies(const Bytes& out) {
    korva::rpc::PduFramer framer;
    framer.Feed(out.data(), out.size());
    Bytes pdu;
    std::size_t seen = 0;
    while (framer.Pop(pdu) == korva::rpc::PduFramer::Next::kPdu) {
        korva::rpc::Header header;
        Check(korva::rpc::ReadHeader(pdu.data(), pdu.size(), header) ==
              korva::rpc::HeaderCheck::kOk);
        Check(header.fragLength == pdu.size());
        seen += pdu.size();
    }
    Check(seen == out.size());
}

// A text of L elements arrives as 2L bytes read up to their first zero byte, so a text with no
// zero byte has 2L characters; each is preceded by its length and the array's count (8 bytes),
// and the relay procedures' texts by the address and number (20 bytes).
std::uint32_t Dispatch(std::uint16_t opnum, const Bytes& stub) {
    korva::rpc::RelayArguments args;
    std::string text;
    switch (opnum % 4) {
        case 0:
            if (korva::rpc::DecodeRelayAttach(stub, args))
                Check(20 + 8 + args.name.size() <= stub.size());
            break;
        case 1:
            if (korva::rpc::DecodeRelaySend(stub, args))
                Check(20 + 16 + args.name.size() + args.text.size() <= stub.size());
            break;
        case 2:
            if (korva::rpc::DecodeCallbackText(stub, text)) Check(8 + text.size() <= stub.size());
            break;
        default:
            return korva::rpc::status::kOperationOutOfRange;
    }
    return opnum & 0x10 ? korva::rpc::status::kBadStubData : 0;
}

void ParseAsClient(const Bytes& pdu) {
    korva::rpc::BindAckBody ack;
    korva::rpc::ResponseBody response;
    korva::rpc::BindBody bind;
    korva::rpc::RequestBody request;
    std::uint32_t status = 0;
    std::uint16_t reason = 0;
    korva::rpc::ParseBindAck(pdu.data(), pdu.size(), ack);
    if (korva::rpc::ParseResponse(pdu.data(), pdu.size(), response))
        Check(response.stub.size() <= pdu.size());
    korva::rpc::ParseFault(pdu.data(), pdu.size(), status);
    korva::rpc::ParseBindNak(pdu.data(), pdu.size(), reason);
    if (korva::rpc::ParseBind(pdu.data(), pdu.size(), bind))
        Check(28 + bind.contexts.size() * 24 <= pdu.size());  // a context: id, count, syntax
    if (korva::rpc::ParseRequest(pdu.data(), pdu.size(), request))
        Check(request.stub.size() <= pdu.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The whole input as one stub, for each decoder.
    const Bytes whole(data, data + size);
    for (std::uint16_t op = 0; op < 3; ++op) Dispatch(op, whole);

    korva::rpc::ServerConnection connection(korva::rpc::kCallbackInterface, "1005", Dispatch);
    korva::rpc::PduFramer framer;
    std::size_t at = 0;
    bool open = true;
    while (at < size && open) {
        // The first byte of each step chooses how many bytes arrive at once.
        const std::size_t want = data[at++] % 97 + 1;
        const std::size_t n = want < size - at ? want : size - at;
        framer.Feed(data + at, n);
        at += n;
        Bytes pdu;
        korva::rpc::PduFramer::Next next;
        while (open && (next = framer.Pop(pdu)) == korva::rpc::PduFramer::Next::kPdu) {
            Check(pdu.size() >= korva::rpc::kHeaderSize && pdu.size() <= 0xFFFF);
            ParseAsClient(pdu);
            Bytes out;
            open = connection.Handle(pdu.data(), pdu.size(), out);
            CheckReplies(out);
            // However many contexts are proposed, an association holds a handful.
            Check(connection.ContextsHeld() <= korva::rpc::ServerConnection::kMaxContexts);
        }
        if (open && next == korva::rpc::PduFramer::Next::kBroken) open = false;
        Check(framer.Buffered() <= 0xFFFF + 97);
    }
    return 0;
}
