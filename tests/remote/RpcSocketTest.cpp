// Our client and server over real sockets on 127.0.0.1: calls, refusals with their reasons,
// bounded waits on peers that never answer, and malformed packets sent raw, each followed by
// a good call that still works.

#include <gtest/gtest.h>

#include <mutex>

#include "remote/RpcClient.h"
#include "remote/RpcServer.h"
#include "remote/RpcStubs.h"
#include "remote/SocketIo.h"
#include "tests/remote/RpcTestBytes.h"
#include "tests/remote/SocketTestSupport.h"

namespace korva {
namespace {

using rpc::Bytes;
using testing::Hex;

// One record per call the handler decoded: the peer address the server saw, the opnum and the
// callback text.
struct Call {
    std::string peer;
    std::uint16_t opnum;
    std::string text;
};

// A peer that goes quiet is dropped after 300 ms, so that the tests need not wait long.
rpc::RpcServer::Limits QuickLimits() {
    rpc::RpcServer::Limits limits;
    // All three deadlines are the same 300 ms, so a raw connection that stalls is closed well
    // within the 3000 ms the malformed-stream cases wait.
    limits.bindTimeoutMs = limits.callTimeoutMs = limits.idleTimeoutMs = 300;
    return limits;
}

class CallbackServer : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(server.Start("127.0.0.1", 0, error)) << error;
    }
    std::vector<Call> Calls() {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
    rpc::CallOutcome CallText(const std::string& text, const std::string& from = {}) {
        rpc::CallTarget target{"127.0.0.1", server.Port(), from, 1000, 2000};
        return rpc::CallProcedure(target, rpc::kCallbackInterface, 0,
                                  rpc::EncodeCallbackText(text));
    }

    std::mutex mutex;
    std::vector<Call> calls;
    // The status the handler returns for every call it decodes; FailuresSayWhatAndWhere sets it to
    // kAccessDenied to make calls fail with a fault.
    std::uint32_t answer = 0;
    rpc::RpcServer server{rpc::kCallbackInterface,
                          [this](const std::string& peer, std::uint16_t opnum, const Bytes& stub) {
                              std::string text;
                              // A stub that does not decode returns kBadStubData and records
                              // nothing, so a bad call never adds to Calls().
                              if (!rpc::DecodeCallbackText(stub, text))
                                  return rpc::status::kBadStubData;
                              std::lock_guard<std::mutex> lock(mutex);
                              calls.push_back({peer, opnum, text});
                              return answer;
                          },
                          QuickLimits()};
};

TEST_F(CallbackServer, CallReachesTheServerWithItsPeer) {
    const rpc::CallOutcome outcome = CallText("?STAT\r");
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.peerAddress, "127.0.0.1");
    const rpc::CallOutcome other = CallText("second", "127.0.0.2");
    ASSERT_TRUE(other.ok) << other.error;
    const auto got = Calls();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].peer, "127.0.0.1");
    EXPECT_EQ(got[0].text, "?STAT\r");
    EXPECT_EQ(got[1].peer, "127.0.0.2");
    EXPECT_EQ(got[1].text, "second");
}

TEST_F(CallbackServer, FailuresSayWhatAndWhere) {
    answer = rpc::status::kAccessDenied;
    const std::string where = "127.0.0.1:" + std::to_string(server.Port());
    EXPECT_EQ(CallText("x").error, "call " + where + ": fault 0x00000005 access denied");

    // The server only serves the callback interface, so a bind to the relay interface is refused,
    // and the error carries the result and reason numbers.
    rpc::CallTarget wrongInterface{"127.0.0.1", server.Port(), {}, 1000, 2000};
    EXPECT_EQ(rpc::CallProcedure(wrongInterface, rpc::kRelayInterface, 0, {}).error,
              "call " + where + ": bind refused (result 2, reason 1)");

    // The port is read before Stop; the next call to it then finds nothing listening.
    const std::uint16_t port = server.Port();
    server.Stop();
    EXPECT_EQ(CallText("x").error,
              "connect 127.0.0.1:" + std::to_string(port) + ": Connection refused");

    // Only the prefix is compared, because the text after it comes from the resolver.
    rpc::CallTarget nowhere{"no-such-host.invalid", port, {}, 1000, 1000};
    EXPECT_EQ(rpc::CallProcedure(nowhere, rpc::kRelayInterface, 0, {})
                  .error.rfind("resolve no-such-host.invalid: ", 0),
              0u);
}

// The fifth field is the call's own wait: the connect succeeds, but no reply comes within 300 ms.
TEST(RpcClientBounds, PeerThatAcceptsAndNeverAnswersTimesOut) {
    testing::SilentPeer peer;
    rpc::CallTarget target{"127.0.0.1", peer.Port(), {}, 1000, 300};
    EXPECT_EQ(rpc::CallProcedure(target, rpc::kRelayInterface, 0, {}).error,
              "call 127.0.0.1:" + std::to_string(peer.Port()) + ": timed out");
}

TEST(RpcClientBounds, ConnectToAFullBacklogTimesOut) {
    // A listener that never accepts: once its queue is full, further handshakes are dropped,
    // which is what a lost SYN looks like to the caller.
    testing::SilentPeer peer(0, false);
    // With a backlog of 0 and no accept, four non-blocking connects fill the queue without
    // waiting, so the call's own connect then gets no answer within 300 ms.
    std::vector<rpc::Socket> fillers;
    for (int i = 0; i < 4; ++i) {
        fillers.emplace_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        const sockaddr_in at = testing::Loopback(peer.Port());
        ::connect(fillers.back().Fd(), reinterpret_cast<const sockaddr*>(&at), sizeof at);
    }
    rpc::CallTarget target{"127.0.0.1", peer.Port(), {}, 300, 300};
    const std::string error = rpc::CallProcedure(target, rpc::kRelayInterface, 0, {}).error;
    EXPECT_EQ(error, "connect 127.0.0.1:" + std::to_string(peer.Port()) + ": timed out");
}

struct RawCase {
    const char* name;
    Bytes bytes;
    bool expectClosed;
    int replyType;  // of the last packet answered; -1: none
};

// Feeds the whole stream to a framer and returns byte 2, the packet type, of the last complete
// PDU; a trailing partial PDU is ignored, and -1 means no whole PDU arrived.
int LastPacketType(const Bytes& stream) {
    rpc::PduFramer framer;
    framer.Feed(stream.data(), stream.size());
    Bytes pdu;
    int type = -1;
    while (framer.Pop(pdu) == rpc::PduFramer::Next::kPdu) type = pdu[2];
    return type;
}

TEST_F(CallbackServer, MalformedStreamsNeverStopTheServer) {
    const Bytes bind = rpc::BuildBind(1, rpc::kCallbackInterface);
    Bytes longer = bind;
    // 0x60 claims more bytes than were sent, so the server waits for the rest and then closes;
    // 0x20 cuts the bind short, which is answered with a bind_nak (13) before closing.
    longer[8] = 0x60;
    Bytes shorter = bind;
    shorter[8] = 0x20;
    const Bytes request = rpc::BuildRequest(2, 0, 0, Hex("05 00 00 00 09 00 00 00 41"))[0];
    Bytes bindThenBadStub = bind;
    bindThenBadStub.insert(bindThenBadStub.end(), request.begin(), request.end());

    const RawCase cases[] = {
        {"nothing at all", {}, true, -1},
        {"a few bytes", Hex("05 00 0b"), true, -1},
        {"not DCE/RPC", Hex("47 45 54 20 2f 20 48 54 54 50 2f 31 2e 31 0d 0a 0d 0a"), true, -1},
        {"frag_length larger than sent", longer, true, -1},
        {"frag_length smaller than sent", shorter, true, 13},
        {"request before bind", request, false, 3},
        {"max_count larger than the stub", bindThenBadStub, false, 3},
    };
    // Each case gets a fresh connection, and the good call after it shows that the server still
    // serves.
    for (const RawCase& c : cases) {
        SCOPED_TRACE(c.name);
        testing::RawConnection raw(server.Port());
        ASSERT_TRUE(raw.Connected());
        raw.Send(c.bytes);
        bool closed = false;
        // A case expected to close waits up to 3000 ms for that close; the others stop after 200
        // ms of quiet.
        const Bytes reply = raw.Receive(c.expectClosed ? 3000 : 200, closed);
        EXPECT_EQ(closed, c.expectClosed);
        EXPECT_EQ(LastPacketType(reply), c.replyType);
        const rpc::CallOutcome good = CallText("still here");
        EXPECT_TRUE(good.ok) << good.error;
    }
    // Only the seven good calls are recorded: the request sent before any bind and the bad stub
    // never reach Calls().
    EXPECT_EQ(Calls().size(), std::size(cases));
}

}  // namespace
}  // namespace korva
