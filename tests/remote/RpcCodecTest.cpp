// The packets and stubs byte for byte against the layouts of the Windows run time, and one
// server association fed malformed packets: each is answered (or the connection dropped)
// without harm, and a good call still works afterwards.

#include <gtest/gtest.h>

#include <optional>

#include "remote/RemoteAddress.h"
#include "remote/RpcPdu.h"
#include "remote/RpcServerConnection.h"
#include "remote/RpcStubs.h"
#include "tests/remote/RpcTestBytes.h"

namespace korva {
namespace {

using rpc::Bytes;
using testing::Concat;
using testing::Hex;
using testing::HexOf;

// Syntax identifiers written as twenty hex bytes each. BindOf and Concat splice them into
// hand-built binds, and the tests compare them only as opaque byte runs.
const char* const kRelay = "37 08 64 86 e8 5d 62 44 8c 52 37 3b 44 d6 1d 02 01 00 00 00";
const char* const kCallback = "52 43 08 38 f9 7b 3b 49 b4 4b ab 82 ce 45 4e d1 01 00 00 00";
const char* const kNdr = "04 5d 88 8a eb 1c c9 11 9f e8 08 00 2b 10 48 60 02 00 00 00";
const char* const kNdr64 = "33 05 71 71 ba be 37 49 83 19 b5 db ef 9c cc 36 01 00 00 00";
const char* const kFeatures = "2c 1c b7 6c 12 98 40 45 03 00 00 00 00 00 00 00 01 00 00 00";
const char* const kZeroSyntax = "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";

TEST(RpcPackets, BindIsTheSeventyTwoBytesOfTheWindowsClient) {
    // Thirty-two bytes of fixed fields plus two 20-byte syntaxes make 72. That is the 48 00 in
    // bytes 8 and 9, where WithLength also writes the length, little-endian. Call id 1 sits in
    // bytes 12 to 15.
    EXPECT_EQ(HexOf(rpc::BuildBind(1, rpc::kRelayInterface)),
              HexOf(Concat({Hex("05 00 0b 03 10 00 00 00 48 00 00 00 01 00 00 00 d0 16 d0 16 00 00 "
                                "00 00 01 00 00 00 00 00 01 00"),
                            Hex(kRelay), Hex(kNdr)})));
}

TEST(RpcPackets, ServerAnswersBindWithItsPortAndTheAcceptedSyntax) {
    Bytes bind = rpc::BuildBind(1, rpc::kCallbackInterface);
    // Bytes 20 to 23 get a nonzero value. The expected ack carries 44 33 22 11 at the same offset,
    // so the server echoes this field instead of choosing its own.
    bind[20] = 0x44, bind[21] = 0x33, bind[22] = 0x22, bind[23] = 0x11;  // an existing group
    // The handler is null because only a bind is fed. The "2005" given here is the secondary
    // address that ParseBindAck reads back in BindResultsPerProposedContext.
    rpc::ServerConnection connection(rpc::kCallbackInterface, "2005", nullptr);
    Bytes out;
    ASSERT_TRUE(connection.Handle(bind.data(), bind.size(), out));
    // Forty bytes before the accepted syntax plus the 20 of kNdr make 60, the 3c in bytes 8 and 9.
    EXPECT_EQ(HexOf(out), HexOf(Concat({Hex("05 00 0c 03 10 00 00 00 3c 00 00 00 01 00 00 00 d0 16 "
                                            "d0 16 44 33 22 11 05 00 32 30 30 35 00 00 01 00 00 00 "
                                            "00 00 00 00"),
                                        Hex(kNdr)})));
}

TEST(RpcPackets, ResponseFaultAndBindNakLayouts) {
    // A response with no stub is 24 bytes, hence 18 00 as the length. Call id 2 is in bytes 12 to
    // 15.
    EXPECT_EQ(HexOf(rpc::BuildResponse(2, 0)),
              "05 00 02 03 10 00 00 00 18 00 00 00 02 00 00 00 00 00 00 00 00 00 00 00");
    // With the last argument true, byte 3 reads 0x23 where a response has 0x03. The
    // malformed-packet test checks that same byte under "nothing ran". The fault is 32 bytes,
    // hence 20 00.
    EXPECT_EQ(HexOf(rpc::BuildFault(2, 0, rpc::status::kOperationOutOfRange, true)),
              "05 00 03 23 10 00 00 00 20 00 00 00 02 00 00 00 00 00 00 00 00 00 00 00 02 00 01 "
              "1c 00 00 00 00");
    // The 04 00 at offset 16 is the reject reason, read as two bytes. The version cases in the
    // malformed-packet test expect that same 4.
    EXPECT_EQ(HexOf(rpc::BuildBindNak(7, rpc::reject::kProtocolVersionNotSupported)),
              "05 00 0d 03 10 00 00 00 18 00 00 00 07 00 00 00 04 00 01 05 00 00 00 00");
}

// The stub is 16 bytes of address, 4 of number (e8 03 is 1000), two counts of 4, and 8 bytes
// holding "Zorb". That makes 36, the 24 00 00 00 at offset 16. Adding the 24-byte header gives 60,
// the 3c in bytes 8 and 9.
TEST(RpcPackets, AttachRequestOfZorbIsSixtyBytes) {
    rpc::RelayArguments args;
    args.address = ParseClientAddress("127.0.0.1");
    args.number = 1000;
    args.name = "Zorb";
    const auto fragments =
        rpc::BuildRequest(1, 0, rpc::op::kRelayAttach, rpc::EncodeRelayAttach(args));
    // A stub this short fits in a single fragment under BuildRequest's default size.
    ASSERT_EQ(fragments.size(), 1u);
    EXPECT_EQ(HexOf(fragments[0]),
              "05 00 00 03 10 00 00 00 3c 00 00 00 01 00 00 00 24 00 00 00 00 00 00 00 "
              "7f 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00 e8 03 00 00 04 00 00 00 "
              "04 00 00 00 5a 6f 72 62 00 00 00 00");
}

// After the two counts of 5 come ten data bytes, the five characters and five zeros. That is twice
// the count, and 18 bytes with the counts.
TEST(RpcStubs, CallbackTextOfFiveCharactersIsTenBytes) {
    EXPECT_EQ(HexOf(rpc::EncodeCallbackText("Hello")),
              "05 00 00 00 05 00 00 00 48 65 6c 6c 6f 00 00 00 00 00");
}

// The name counts of 3 cover six data bytes at offsets 28 to 33. Two zero bytes then bring the
// text counts to offset 36, a multiple of four. The text's counts of 6 cover twelve bytes, so the
// stub is 56 bytes.
TEST(RpcStubs, SendPadsAnOddNameBeforeTheTextLength) {
    rpc::RelayArguments args;
    args.address = ParseClientAddress("10.0.0.7");
    args.number = 1000;
    args.name = "Abc";
    args.text = "?STAT\r";
    const Bytes stub = rpc::EncodeRelaySend(args);
    EXPECT_EQ(
        HexOf(stub),
        "0a 00 00 00 00 00 00 00 00 00 00 00 07 00 00 00 e8 03 00 00 03 00 00 00 03 00 00 00 "
        "41 62 63 00 00 00 00 00 06 00 00 00 06 00 00 00 3f 53 54 41 54 0d 00 00 00 00 00 00");
    // Decoding the encoded stub must give back all four fields unchanged.
    rpc::RelayArguments back;
    ASSERT_TRUE(rpc::DecodeRelaySend(stub, back));
    EXPECT_EQ(back.address, args.address);
    EXPECT_EQ(back.number, 1000);
    EXPECT_EQ(back.name, "Abc");
    EXPECT_EQ(back.text, "?STAT\r");
}

// An input text and the four numbers ParseClientAddress must return for it.
struct AddressCase {
    const char* text;
    std::array<std::int32_t, 4> parts;
};

TEST(RemoteAddress, ClientAddressTextGivesFourNumbers) {
    // The cases pin these rules. Fewer than four parts put the last number in the last slot and
    // the earlier ones in order, leaving zeros between, so "1.2" gives 1,0,0,2. A fifth part is
    // dropped. Spaces and trailing letters are skipped. A minus sign yields 0, and a too-large
    // number stops at 2147483647.
    const AddressCase cases[] = {
        {"10.0.0.7", {10, 0, 0, 7}},
        {"127.0.0.1", {127, 0, 0, 1}},
        {" 192. 168.1.20x", {192, 168, 1, 20}},
        {"1.2", {1, 0, 0, 2}},
        {"1.2.3", {1, 2, 0, 3}},
        {"7", {0, 0, 0, 7}},
        {"", {0, 0, 0, 0}},
        {"a.b.c.d", {0, 0, 0, 0}},
        {"1.2.3.4.5", {1, 2, 3, 4}},
        {"-1.2.3.4", {0, 2, 3, 4}},
        {"99999999999.1.1.1", {2147483647, 1, 1, 1}},
    };
    // The input text is streamed into the failure message so each case names itself.
    for (const AddressCase& c : cases) EXPECT_EQ(ParseClientAddress(c.text), c.parts) << c.text;
}

struct StubCase {
    const char* name;
    const char* hex;
    // An empty optional means DecodeCallbackText must return false for that stub.
    std::optional<std::string> text;  // nullopt: refused
};

TEST(RpcStubs, CallbackDecoderChecksEveryCount) {
    // Every good case has twice the count in data bytes. "max_count larger than the stub" has only
    // 8 data bytes where 10 are needed. Trailing bytes past the data are accepted, and text stops
    // at the first zero byte. Counts that differ, that are negative or that far exceed the stub
    // are refused.
    const StubCase cases[] = {
        {"good", "05 00 00 00 05 00 00 00 48 65 6c 6c 6f 00 00 00 00 00", "Hello"},
        {"bytes after the data", "02 00 00 00 02 00 00 00 4f 4b 00 00 ff ff", "OK"},
        {"empty text", "00 00 00 00 00 00 00 00", ""},
        {"stops at the first zero", "04 00 00 00 04 00 00 00 48 69 00 78 00 00 00 00", "Hi"},
        {"max_count larger than the stub", "05 00 00 00 05 00 00 00 48 65 6c 6c 6f 00 00 00",
         std::nullopt},
        {"max_count differs from length", "05 00 00 00 04 00 00 00 48 65 6c 6c 00 00 00 00",
         std::nullopt},
        {"negative length", "ff ff ff ff ff ff ff ff 00 00", std::nullopt},
        {"huge count", "ff ff ff 7f ff ff ff 7f 41 41 41 41", std::nullopt},
        {"cut inside max_count", "05 00 00 00 05 00", std::nullopt},
        {"empty stub", "", std::nullopt},
    };
    for (const StubCase& c : cases) {
        // Seeded so a successful decode visibly replaces it. After a refusal its value is not
        // checked.
        std::string text = "untouched";
        const bool ok = rpc::DecodeCallbackText(Hex(c.hex), text);
        EXPECT_EQ(ok, c.text.has_value()) << c.name;
        if (ok && c.text) {
            EXPECT_EQ(text, *c.text) << c.name;
        }
    }
    rpc::RelayArguments args;
    // These are the bytes of the Zorb attach stub. A send needs text counts after the name, so
    // this stub ends too early to decode as one.
    EXPECT_FALSE(
        rpc::DecodeRelaySend(Hex("7f 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00 e8 03 00 "
                                 "00 04 00 00 00 04 00 00 00 5a 6f 72 62 00 00 00 00"),
                             args))
        << "a send without its text";
}

// ---- one association fed malformed packets ----

Bytes WithLength(Bytes pdu) {
    // Only the low 16 bits of the size fit in bytes 8 and 9: a 72-byte packet gets 48 00.
    pdu[8] = static_cast<std::uint8_t>(pdu.size() & 0xFF);
    pdu[9] = static_cast<std::uint8_t>(pdu.size() >> 8);
    return pdu;
}

// A bind of the given contexts: "<id> <abstract hex> <transfer hex>..." each.
Bytes BindOf(std::initializer_list<std::pair<const char*, std::vector<const char*>>> contexts) {
    // A bind header with call id 1 and the length left zero. WithLength fills in the length once
    // every context has been appended.
    Bytes pdu = Hex("05 00 0b 03 10 00 00 00 00 00 00 00 01 00 00 00 d0 16 d0 16 00 00 00 00");
    // One byte of context count, then three zero bytes.
    pdu.push_back(static_cast<std::uint8_t>(contexts.size()));
    pdu.insert(pdu.end(), 3, 0);
    std::uint8_t id = 0;
    for (const auto& [abstract, transfers] : contexts) {
        // Context ids count up from 0 in the order given. Each context starts with its id, a zero,
        // its number of transfer syntaxes and another zero.
        pdu.insert(pdu.end(), {id++, 0, static_cast<std::uint8_t>(transfers.size()), 0});
        const Bytes a = Hex(abstract);
        pdu.insert(pdu.end(), a.begin(), a.end());
        for (const char* t : transfers) {
            const Bytes b = Hex(t);
            pdu.insert(pdu.end(), b.begin(), b.end());
        }
    }
    return WithLength(pdu);
}

Bytes Request(std::uint32_t callId, std::uint16_t opnum, const Bytes& stub) {
    // Only the first fragment is returned, and the stubs used with this helper fit in one.
    return rpc::BuildRequest(callId, 0, opnum, stub)[0];
}

// keep holds Handle's return, whether the association goes on. out holds the bytes Handle wrote as
// its reply.
struct Exchange {
    bool keep = true;
    Bytes out;
};

class ServerAssociation : public ::testing::Test {
protected:
    rpc::ServerConnection MakeConnection() {
        // The handler takes only opnum 0 and records each text that decodes. Its nonzero returns
        // are the statuses the fault cases expect. It captures this, so every connection made here
        // appends to the fixture's texts.
        return rpc::ServerConnection(
            rpc::kCallbackInterface, "2005",
            [this](std::uint16_t opnum, const Bytes& stub) -> std::uint32_t {
                if (opnum != 0) return rpc::status::kOperationOutOfRange;
                std::string text;
                if (!rpc::DecodeCallbackText(stub, text)) return rpc::status::kBadStubData;
                texts.push_back(text);
                return 0;
            });
    }
    static Exchange Feed(rpc::ServerConnection& connection, const Bytes& pdu) {
        Exchange exchange;
        exchange.keep = connection.Handle(pdu.data(), pdu.size(), exchange.out);
        return exchange;
    }
    std::vector<std::string> texts;
};

// bindFirst feeds a good bind before the packet. replyType is the packet type in byte 2 of the
// reply: 3 for a fault, 13 for a bind nak. faultStatus and nakReason are checked only for the
// matching type.
struct MalformedCase {
    const char* name;
    bool bindFirst;
    Bytes pdu;
    int replyType;  // -1: no reply
    std::uint32_t faultStatus;
    std::uint16_t nakReason;
    bool keep;
};

TEST_F(ServerAssociation, MalformedPacketsAreAnsweredAndAGoodCallStillWorks) {
    const Bytes goodBind = rpc::BuildBind(1, rpc::kCallbackInterface);
    const Bytes hello = rpc::EncodeCallbackText("Hello");
    Bytes longer = goodBind;
    // The bind is 72 bytes, so 0x50 (80) and 0x40 (64) make the stated length disagree with what
    // is received.
    longer[8] = 0x50;
    Bytes shorter = goodBind;
    shorter[8] = 0x40;
    Bytes oldVersion = goodBind;
    oldVersion[0] = 4;
    Bytes newerMinor = goodBind;
    newerMinor[1] = 2;
    // Cut by ten bytes, but WithLength restores a matching length, so only the context itself is
    // truncated.
    Bytes cutContext(goodBind.begin(), goodBind.end() - 10);
    Bytes bigEndian = goodBind;
    bigEndian[4] = 0x00;
    Bytes withAuth = Request(3, 0, hello);
    // Byte 10 set to 8. The case below expects an access-denied fault and the association dropped.
    withAuth[10] = 8;
    Bytes middleFragment = Request(3, 0, hello);
    // With byte 3 at zero, neither the first-fragment bit (1) nor the last-fragment bit (2) is
    // set. FragmentsOfAnySizeAreReassembled shows those bits.
    middleFragment[3] = 0x00;

    // Framing faults and a big-endian header get no reply and end the association. A bad bind is
    // nakked and dropped. A bad call on a bound association is faulted but kept, unless it breaks
    // fragment order, carries a trailer or is a response.
    const MalformedCase cases[] = {
        {"too short", false, Hex("05 00 0b 03 10 00 00 00 48 00"), -1, 0, 0, false},
        {"frag_length larger than received", false, longer, -1, 0, 0, false},
        {"frag_length smaller than received", false, shorter, -1, 0, 0, false},
        {"bind of version 4", false, oldVersion, 13, 0, 4, false},
        {"bind of version 5.2", false, newerMinor, 13, 0, 4, false},
        {"bind cut inside its context", false, WithLength(cutContext), 13, 0, 0, false},
        {"bind without contexts", false, BindOf({}), 13, 0, 0, false},
        {"big-endian data representation", false, bigEndian, -1, 0, 0, false},
        {"request before bind", false, Request(3, 0, hello), 3, rpc::status::kUnknownInterface, 0,
         true},
        {"unknown opnum", true, Request(3, 7, hello), 3, rpc::status::kOperationOutOfRange, 0,
         true},
        {"max_count larger than the stub", true,
         Request(3, 0, Hex("05 00 00 00 05 00 00 00 48 65 6c 6c")), 3, rpc::status::kBadStubData, 0,
         true},
        {"negative length", true, Request(3, 0, Hex("fb ff ff ff fb ff ff ff")), 3,
         rpc::status::kBadStubData, 0, true},
        {"continuation without a first fragment", true, middleFragment, 3,
         rpc::status::kProtocolError, 0, false},
        {"request with an authentication trailer", true, withAuth, 3, rpc::status::kAccessDenied, 0,
         false},
        {"a response sent to the server", true, rpc::BuildResponse(3, 0), -1, 0, 0, false},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new association so no earlier case leaves state behind.
        rpc::ServerConnection connection = MakeConnection();
        if (c.bindFirst) {
            ASSERT_TRUE(Feed(connection, goodBind).keep);
        }
        const Exchange got = Feed(connection, c.pdu);
        EXPECT_EQ(got.keep, c.keep);
        if (c.replyType < 0) {
            EXPECT_TRUE(got.out.empty());
        } else {
            ASSERT_GE(got.out.size(), rpc::kHeaderSize);
            // Byte 2 of every reply is its packet type.
            EXPECT_EQ(got.out[2], c.replyType);
            if (c.replyType == 3) {
                std::uint32_t status = 0;
                ASSERT_TRUE(rpc::ParseFault(got.out.data(), got.out.size(), status));
                EXPECT_EQ(status, c.faultStatus);
                EXPECT_EQ(got.out[3], 0x23) << "nothing ran";
            } else {
                std::uint16_t reason = 99;
                ASSERT_TRUE(rpc::ParseBindNak(got.out.data(), got.out.size(), reason));
                EXPECT_EQ(reason, c.nakReason);
                // A nak repeats the offending bind's call id from bytes 12 to 15.
                EXPECT_EQ(Bytes(got.out.begin() + 12, got.out.begin() + 16),
                          Bytes(c.pdu.begin() + 12, c.pdu.begin() + 16))
                    << "the bind's call id";
            }
        }
        // The association goes on if it was kept; a closed one is followed by a fresh one.
        texts.clear();
        rpc::ServerConnection fresh = MakeConnection();
        // A kept association must still serve a good bind and call. A dropped one is replaced, as
        // a client would reconnect.
        rpc::ServerConnection& next = c.keep ? connection : fresh;
        ASSERT_TRUE(Feed(next, goodBind).keep);
        const Exchange call = Feed(next, Request(4, 0, hello));
        EXPECT_EQ(HexOf(call.out), HexOf(rpc::BuildResponse(4, 0)));
        EXPECT_EQ(texts, std::vector<std::string>{"Hello"});
    }
}

TEST_F(ServerAssociation, BindResultsPerProposedContext) {
    rpc::ServerConnection connection = MakeConnection();
    const Exchange got = Feed(connection, BindOf({{kCallback, {kNdr}},
                                                  {kCallback, {kNdr64}},
                                                  {kFeatures, {kZeroSyntax}},
                                                  {kRelay, {kNdr}}}));
    ASSERT_TRUE(got.keep);
    rpc::BindAckBody ack;
    ASSERT_TRUE(rpc::ParseBindAck(got.out.data(), got.out.size(), ack));
    EXPECT_EQ(ack.secondaryAddress, "2005");
    ASSERT_EQ(ack.results.size(), 4u);
    // Result 0 is acceptance. Context 1 offers only kNdr64 and gets 2 with reason 2. kFeatures
    // with the zero syntax gets 3 with reason 0. The relay interface gets 2 with reason 1,
    // matching UnknownInterfaceAndNdr64OnlyBindsAreRejected.
    const std::pair<int, int> expected[] = {{0, 0}, {2, 2}, {3, 0}, {2, 1}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(ack.results[i].result, expected[i].first) << i;
        EXPECT_EQ(ack.results[i].reason, expected[i].second) << i;
    }
    // The accepted context names kNdr20 as its transfer syntax. A rejected one carries a
    // default-constructed SyntaxId.
    EXPECT_EQ(ack.results[0].transfer, rpc::kNdr20);
    EXPECT_EQ(ack.results[1].transfer, rpc::SyntaxId{});

    // Only context 0 was accepted: a call on context 1 is for an interface we do not serve.
    Bytes onRejected = Request(5, 0, rpc::EncodeCallbackText("x"));
    // Byte 20 of a request holds the context id, here that of the rejected context 1.
    onRejected[20] = 1;
    const Exchange call = Feed(connection, onRejected);
    std::uint32_t status = 0;
    ASSERT_TRUE(rpc::ParseFault(call.out.data(), call.out.size(), status));
    EXPECT_EQ(status, rpc::status::kUnknownInterface);
}

Bytes ContextsOf(rpc::PacketType type, std::uint16_t firstId, std::uint8_t count) {
    return testing::ContextsOf(type, rpc::kCallbackInterface, firstId, count);
}

TEST_F(ServerAssociation, ContextsBeyondTheCapAreRejectedAndNotHeld) {
    rpc::ServerConnection connection = MakeConnection();
    // A bind of three, then alter_context after alter_context proposing ever new ids.
    ASSERT_TRUE(Feed(connection, ContextsOf(rpc::PacketType::kBind, 0, 3)).keep);
    std::size_t accepted = 3;
    std::size_t rejected = 0;
    // first runs 3, 258 and so on up to 4848: twenty rounds.
    for (std::uint16_t first = 3; first < 3 + 20 * 255; first += 255) {
        const Exchange got =
            Feed(connection, ContextsOf(rpc::PacketType::kAlterContext, first, 255));
        ASSERT_TRUE(got.keep);
        // 15 is the alter_context answer type, where a bind gets 12 (0c).
        ASSERT_EQ(got.out[2], 15) << "alter_context_resp";
        rpc::BindAckBody ack;
        ASSERT_TRUE(rpc::ParseBindAck(got.out.data(), got.out.size(), ack));
        ASSERT_EQ(ack.results.size(), 255u);
        for (const rpc::ContextResult& r : ack.results) {
            if (r.result == rpc::result::kAcceptance) {
                ++accepted;
                continue;
            }
            EXPECT_EQ(r.result, rpc::result::kProviderRejection);
            EXPECT_EQ(r.reason, rpc::result::kLocalLimitExceeded);
            EXPECT_EQ(r.transfer, rpc::SyntaxId{});
            ++rejected;
        }
    }
    EXPECT_EQ(accepted, rpc::ServerConnection::kMaxContexts);
    // 5100 ids are proposed after the bind and 5099 are refused. So 3 + 1 = 4 are accepted, and
    // that total must equal kMaxContexts. The one extra is id 3, the first proposed.
    EXPECT_EQ(rejected, 20u * 255 - 1);
    EXPECT_EQ(connection.ContextsHeld(), rpc::ServerConnection::kMaxContexts);

    // A held context proposed again is still accepted; calls go on held contexts only.
    rpc::BindAckBody again;
    // Id 2 is already held, so proposing it again at the cap is accepted without taking a new
    // slot.
    const Exchange re = Feed(connection, ContextsOf(rpc::PacketType::kAlterContext, 2, 1));
    ASSERT_TRUE(rpc::ParseBindAck(re.out.data(), re.out.size(), again));
    EXPECT_EQ(again.results.at(0).result, rpc::result::kAcceptance);
    // Context 3 is held and gets a response (type 2). Context 4 was refused and gets a fault (type
    // 3).
    for (const auto& [contextId, answered] : {std::pair{3, true}, std::pair{4, false}}) {
        Bytes call = rpc::BuildRequest(20, static_cast<std::uint16_t>(contextId), 0,
                                       rpc::EncodeCallbackText("x"))[0];
        const Exchange got = Feed(connection, call);
        EXPECT_EQ(got.out[2], answered ? 2 : 3) << "context " << contextId;
    }
    // Calls counts both requests, the faulted one included.
    EXPECT_EQ(connection.Calls(), 2u);
}

TEST_F(ServerAssociation, UnknownInterfaceAndNdr64OnlyBindsAreRejected) {
    for (const auto& [name, bind, reason] :
         {std::tuple{"unknown interface", BindOf({{kRelay, {kNdr}}}), 1},
          std::tuple{"NDR64 only", BindOf({{kCallback, {kNdr64}}}), 2}}) {
        rpc::ServerConnection connection = MakeConnection();
        const Exchange got = Feed(connection, bind);
        rpc::BindAckBody ack;
        ASSERT_TRUE(rpc::ParseBindAck(got.out.data(), got.out.size(), ack)) << name;
        ASSERT_EQ(ack.results.size(), 1u) << name;
        EXPECT_EQ(ack.results[0].result, 2) << name;
        EXPECT_EQ(ack.results[0].reason, reason) << name;
        const Exchange call = Feed(connection, Request(2, 0, rpc::EncodeCallbackText("x")));
        std::uint32_t status = 0;
        ASSERT_TRUE(rpc::ParseFault(call.out.data(), call.out.size(), status)) << name;
        EXPECT_EQ(status, rpc::status::kUnknownInterface) << name;
        EXPECT_TRUE(texts.empty());
    }
}

TEST_F(ServerAssociation, FragmentsOfAnySizeAreReassembled) {
    rpc::ServerConnection connection = MakeConnection();
    ASSERT_TRUE(Feed(connection, rpc::BuildBind(1, rpc::kCallbackInterface)).keep);
    const std::string text(3001, 'A');
    const Bytes stub = rpc::EncodeCallbackText(text);
    // Pieces of 7, 1000 and the rest, none a multiple of 8.
    const std::size_t cuts[] = {0, 7, 1007, stub.size()};
    Bytes out;
    for (int i = 0; i < 3; ++i) {
        Bytes piece(stub.begin() + static_cast<long>(cuts[i]),
                    stub.begin() + static_cast<long>(cuts[i + 1]));
        Bytes pdu = Request(9, 0, piece);
        // Flag byte 3 is 1 on the first piece, 0 on the middle one and 2 on the last. The call
        // runs only once the last piece arrives.
        pdu[3] = static_cast<std::uint8_t>((i == 0 ? 1 : 0) | (i == 2 ? 2 : 0));
        EXPECT_TRUE(connection.Handle(pdu.data(), pdu.size(), out));
        if (i < 2) {
            EXPECT_TRUE(out.empty()) << "no answer before the last fragment";
        }
    }
    EXPECT_EQ(HexOf(out), HexOf(rpc::BuildResponse(9, 0)));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], text);

    // Our own client cuts a long stub the same way, within the granted fragment size.
    const auto fragments = rpc::BuildRequest(10, 0, 0, stub, 2048);
    ASSERT_EQ(fragments.size(), 3u);
    for (const Bytes& f : fragments) EXPECT_LE(f.size(), 2048u);
    // Cleared so that only the answer to the second call is compared.
    out.clear();
    for (const Bytes& f : fragments) EXPECT_TRUE(connection.Handle(f.data(), f.size(), out));
    EXPECT_EQ(HexOf(out), HexOf(rpc::BuildResponse(10, 0)));
    EXPECT_EQ(texts.back(), text);
}

TEST(RpcFramer, CutsAStreamAtFragmentLengths) {
    const Bytes a = rpc::BuildResponse(1, 0);
    const Bytes b = rpc::BuildFault(2, 0, 5, true);
    const Bytes stream = Concat({a, b});
    rpc::PduFramer framer;
    Bytes pdu;
    // Twenty bytes fall short of the 24-byte response a, so nothing can be popped yet.
    framer.Feed(stream.data(), 20);
    EXPECT_EQ(framer.Pop(pdu), rpc::PduFramer::Next::kNeedMore);
    framer.Feed(stream.data() + 20, stream.size() - 20);
    // The packets come out one at a time, cut at the length each header states, and then the
    // framer needs more.
    ASSERT_EQ(framer.Pop(pdu), rpc::PduFramer::Next::kPdu);
    EXPECT_EQ(pdu, a);
    ASSERT_EQ(framer.Pop(pdu), rpc::PduFramer::Next::kPdu);
    EXPECT_EQ(pdu, b);
    EXPECT_EQ(framer.Pop(pdu), rpc::PduFramer::Next::kNeedMore);

    // A packet of another version is still cut at its length, so that a bind of it can be
    // answered; a stream whose header is not ours at all cannot be read on.
    Bytes otherVersion = rpc::BuildBind(3, rpc::kRelayInterface);
    // Byte 0 set to 6. The framer still cuts by the stated length, so a server can answer such a
    // bind with a nak.
    otherVersion[0] = 6;
    framer.Feed(otherVersion.data(), otherVersion.size());
    ASSERT_EQ(framer.Pop(pdu), rpc::PduFramer::Next::kPdu);
    EXPECT_EQ(pdu, otherVersion);

    const Bytes garbage =
        Hex("47 45 54 20 2f 20 48 54 54 50 2f 31 2e 31 0d 0a");  // "GET / HTTP/1.1"
    framer.Feed(garbage.data(), garbage.size());
    // A header the framer cannot read at all gives kBroken rather than a wait for more bytes.
    EXPECT_EQ(framer.Pop(pdu), rpc::PduFramer::Next::kBroken);
}

}  // namespace
}  // namespace korva
