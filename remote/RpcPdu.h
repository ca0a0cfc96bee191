#pragma once
// The connection-oriented DCE/RPC packets the remote link speaks over TCP (bind, bind_ack,
// bind_nak, alter_context and its response, request, response, fault): building them byte for
// byte as the Windows run time does, and reading them back with every length checked against
// the bytes actually received. No authentication; little-endian NDR only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "remote/RpcBytes.h"

namespace korva::rpc {

enum class PacketType : std::uint8_t {
    kRequest = 0,
    kResponse = 2,
    kFault = 3,
    kBind = 11,
    kBindAck = 12,
    kBindNak = 13,
    kAlterContext = 14,
    kAlterContextResponse = 15,
    kCancel = 18,
    kOrphaned = 19,
};

namespace flag {
constexpr std::uint8_t kFirst = 0x01;
constexpr std::uint8_t kLast = 0x02;
constexpr std::uint8_t kDidNotExecute = 0x20;
constexpr std::uint8_t kObjectUuid = 0x80;
}  // namespace flag

// Fault statuses a server sends.
namespace status {
constexpr std::uint32_t kOperationOutOfRange = 0x1C010002;
constexpr std::uint32_t kUnknownInterface = 0x1C010003;
constexpr std::uint32_t kProtocolError = 0x1C01000B;
constexpr std::uint32_t kBadStubData = 0x000006F7;
constexpr std::uint32_t kAccessDenied = 0x00000005;
// An array longer than the procedure takes.
constexpr std::uint32_t kInvalidBound = 0x000006C6;
}  // namespace status

// Reasons in a bind_nak, and results/reasons per proposed context in a bind_ack.
namespace reject {
constexpr std::uint16_t kNotSpecified = 0;
constexpr std::uint16_t kProtocolVersionNotSupported = 4;
}  // namespace reject
namespace result {
constexpr std::uint16_t kAcceptance = 0;
constexpr std::uint16_t kProviderRejection = 2;
constexpr std::uint16_t kNegotiateAck = 3;
constexpr std::uint16_t kAbstractSyntaxNotSupported = 1;
constexpr std::uint16_t kTransferSyntaxesNotSupported = 2;
constexpr std::uint16_t kLocalLimitExceeded = 3;
}  // namespace result

constexpr std::size_t kHeaderSize = 16;
// Windows' fragment size on TCP; what we offer and never exceed.
constexpr std::uint16_t kFragmentSize = 5840;
constexpr std::uint16_t kMinFragmentSize = 2048;

// An interface or transfer syntax: the UUID in its wire order (first three fields
// little-endian), then the major and minor version.
struct SyntaxId {
    std::array<std::uint8_t, 16> uuid{};
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    bool operator==(const SyntaxId& other) const {
        return uuid == other.uuid && major == other.major && minor == other.minor;
    }
    bool operator!=(const SyntaxId& other) const { return !(*this == other); }
};

extern const SyntaxId kRelayInterface;     // 86640837-5de8-4462-8c52-373b44d61d02 v1.0
extern const SyntaxId kCallbackInterface;  // 38084352-7bf9-493b-b44b-ab82ce454ed1 v1.0
extern const SyntaxId kNdr20;              // 8a885d04-1ceb-11c9-9fe8-08002b104860 v2.0
// Bind-time feature negotiation (6cb71c2c-9812-4540-<bits>): its last eight bytes vary.
bool IsFeatureNegotiation(const SyntaxId& syntax);

struct Header {
    std::uint8_t versionMinor = 0;
    PacketType type = PacketType::kRequest;
    std::uint8_t flags = 0;
    std::uint16_t fragLength = 0;
    std::uint16_t authLength = 0;
    std::uint32_t callId = 0;
};

enum class HeaderCheck { kOk, kTooShort, kBadVersion, kBadByteOrder, kBadLength };
// Reads the common header: little-endian data representation, a fragment length of at least
// the header itself, and version 5.0 or 5.1, checked in that order. On kBadVersion every field
// has been read, so that a bind of another version can still be framed and answered.
HeaderCheck ReadHeader(const std::uint8_t* data, std::size_t size, Header& header);

struct PresentationContext {
    std::uint16_t id = 0;
    SyntaxId abstract;
    std::vector<SyntaxId> transfers;
};

struct BindBody {
    std::uint16_t maxXmitFrag = 0;
    std::uint16_t maxRecvFrag = 0;
    std::uint32_t assocGroup = 0;
    std::vector<PresentationContext> contexts;
};

struct ContextResult {
    std::uint16_t result = 0;
    std::uint16_t reason = 0;
    SyntaxId transfer;  // all zero unless accepted
};

struct BindAckBody {
    std::uint16_t maxXmitFrag = 0;
    std::uint16_t maxRecvFrag = 0;
    std::uint32_t assocGroup = 0;
    std::string secondaryAddress;  // without its terminating zero
    std::vector<ContextResult> results;
};

struct RequestBody {
    std::uint32_t allocHint = 0;
    std::uint16_t contextId = 0;
    std::uint16_t opnum = 0;
    Bytes stub;
};

struct ResponseBody {
    std::uint16_t contextId = 0;
    Bytes stub;
};

// Each parser takes one whole PDU (header included, exactly its fragment length) and fails
// when a field or counted part lies beyond it.
bool ParseBind(const std::uint8_t* pdu, std::size_t size, BindBody& body);
bool ParseBindAck(const std::uint8_t* pdu, std::size_t size, BindAckBody& body);
bool ParseBindNak(const std::uint8_t* pdu, std::size_t size, std::uint16_t& reason);
bool ParseRequest(const std::uint8_t* pdu, std::size_t size, RequestBody& body);
bool ParseResponse(const std::uint8_t* pdu, std::size_t size, ResponseBody& body);
bool ParseFault(const std::uint8_t* pdu, std::size_t size, std::uint32_t& status);

// A bind (or alter_context) proposing `iface` with NDR 2.0 as context 0.
Bytes BuildBind(std::uint32_t callId, const SyntaxId& iface, PacketType type = PacketType::kBind);
Bytes BuildBindAck(std::uint32_t callId, const BindAckBody& body,
                   PacketType type = PacketType::kBindAck);
Bytes BuildBindNak(std::uint32_t callId, std::uint16_t reason);
// The request split into fragments of at most `maxFragment` bytes each.
std::vector<Bytes> BuildRequest(std::uint32_t callId, std::uint16_t contextId, std::uint16_t opnum,
                                const Bytes& stub, std::uint16_t maxFragment = kFragmentSize);
Bytes BuildResponse(std::uint32_t callId, std::uint16_t contextId, const Bytes& stub = {});
Bytes BuildFault(std::uint32_t callId, std::uint16_t contextId, std::uint32_t faultStatus,
                 bool didNotExecute);

// The fragment size a server grants: the smallest of the client's two sizes and ours, at least
// the minimum every peer must take, and a multiple of 8.
std::uint16_t NegotiatedFragmentSize(std::uint16_t clientXmit, std::uint16_t clientRecv);

// Cuts a TCP byte stream into whole PDUs by their fragment lengths.
class PduFramer {
public:
    enum class Next { kNeedMore, kPdu, kBroken };
    void Feed(const std::uint8_t* data, std::size_t size);
    // kPdu: `pdu` holds the next whole PDU, also one of another protocol version whose header
    // reads as ours otherwise (the server answers a bind of it). kBroken: the stream cannot
    // be read any further (a header that is not ours); the connection should be closed.
    Next Pop(Bytes& pdu);
    std::size_t Buffered() const { return buffer_.size(); }

private:
    Bytes buffer_;
};

// Text for a fault status in the log ("fault 0x00000005 access denied").
std::string DescribeFault(std::uint32_t faultStatus);

}  // namespace korva::rpc
