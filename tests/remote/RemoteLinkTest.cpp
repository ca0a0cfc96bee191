// The remote link as the link engine sees it, against a stand-in relay on 127.0.0.1: what the
// relay is told on open, write and close, replies handed out in order, callbacks from a host
// other than the relay refused, and failures reported on the next write and in the log.

#include <gtest/gtest.h>

#include <mutex>

#include "link/LogSink.h"
#include "remote/RemoteLink.h"
#include "remote/RpcClient.h"
#include "remote/RpcServer.h"
#include "remote/RpcStubs.h"
#include "tests/remote/SocketTestSupport.h"

namespace korva {
namespace {

using rpc::Bytes;
using testing::WaitUntil;

class RecordingLog : public CLogSink {
public:
    void Append(const std::string& text) override { lines.push_back(text); }
    std::vector<std::string> lines;
};

struct RelayCall {
    std::string peer;
    std::uint16_t opnum;
    rpc::RelayArguments args;
};

// Serves the relay interface on an ephemeral port and records every call.
class FakeRelay {
public:
    explicit FakeRelay(int answerAfterMs = 0) : answerAfterMs_(answerAfterMs) {
        std::string error;
        server_.Start("127.0.0.1", 0, error);
    }
    std::uint16_t Port() const { return server_.Port(); }
    std::vector<RelayCall> Calls() {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    void Stop() { server_.Stop(); }

private:
    int answerAfterMs_;
    std::mutex mutex_;
    std::vector<RelayCall> calls_;
    rpc::RpcServer server_{
        rpc::kRelayInterface,
        [this](const std::string& peer, std::uint16_t opnum, const Bytes& stub) {
            std::this_thread::sleep_for(std::chrono::milliseconds(answerAfterMs_));
            RelayCall call{peer, opnum, {}};
            const bool ok = opnum == rpc::op::kRelaySend ? rpc::DecodeRelaySend(stub, call.args)
                                                         : rpc::DecodeRelayAttach(stub, call.args);
            if (!ok) return rpc::status::kBadStubData;
            std::lock_guard<std::mutex> lock(mutex_);
            calls_.push_back(call);
            return std::uint32_t{0};
        }};
};

CRemoteLink::Settings LinkSettings(std::uint16_t relayPort) {
    CRemoteLink::Settings settings;
    settings.relayPort = relayPort;
    settings.callbackPort = 0;  // any free port; tests call it directly
    settings.callbackAddress = "127.0.0.1";
    settings.connectTimeoutMs = 500;
    settings.callTimeoutMs = 300;
    settings.backoffMs = 200;
    return settings;
}

rpc::CallOutcome CallBack(const CRemoteLink& link, const std::string& text,
                          const std::string& from = "127.0.0.1") {
    rpc::CallTarget target{"127.0.0.1", link.CallbackPort(), from, 1000, 2000};
    return rpc::CallProcedure(target, rpc::kCallbackInterface, rpc::op::kCallbackText,
                              rpc::EncodeCallbackText(text));
}

std::string ReadAll(CRemoteLink& link) {
    std::string all;
    char buffer[4];  // small on purpose: texts may be handed out in pieces
    long n = 0;
    while ((n = link.Read(buffer, sizeof buffer)) > 0)
        all.append(buffer, static_cast<std::size_t>(n));
    return all;
}

TEST(RemoteLink, OpenWriteAndCloseReachTheRelayInOrder) {
    FakeRelay relay;
    CRemoteLink link(LinkSettings(relay.Port()));
    link.SetAddresses("127.0.0.1", "10.0.0.7");
    ASSERT_TRUE(link.Open("Remote"));
    EXPECT_TRUE(link.IsOpen());
    EXPECT_EQ(link.Write("?STAT\r", 6), 6);
    EXPECT_EQ(link.Write("?LEV\r", 5), 5);
    ASSERT_TRUE(link.WaitIdle(5000));
    EXPECT_TRUE(link.CallbackServing());
    link.Close();
    ASSERT_TRUE(link.WaitIdle(5000));
    EXPECT_FALSE(link.CallbackServing());

    const auto calls = relay.Calls();
    ASSERT_EQ(calls.size(), 4u);
    const std::uint16_t ops[] = {0, 2, 2, 1};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(calls[i].opnum, ops[i]) << i;
        EXPECT_EQ(calls[i].args.address, (std::array<std::int32_t, 4>{10, 0, 0, 7})) << i;
        EXPECT_EQ(calls[i].args.number, 1000) << i;
        EXPECT_EQ(calls[i].args.name, "Zorb") << i;
        EXPECT_EQ(calls[i].peer, "127.0.0.1");
    }
    EXPECT_EQ(calls[1].args.text, "?STAT\r");
    EXPECT_EQ(calls[2].args.text, "?LEV\r");
}

TEST(RemoteLink, RepliesArriveWholeInOrderAndOnlyFromTheRelayHost) {
    FakeRelay relay;
    CRemoteLink link(LinkSettings(relay.Port()));
    std::atomic<int> notified{0};
    link.SetRelayNotify([&] { ++notified; });
    RecordingLog log;
    link.SetLogSink(&log);
    link.SetAddresses("127.0.0.1", "127.0.0.1");
    link.Open("Remote");
    ASSERT_TRUE(WaitUntil([&] { return link.CallbackServing(); }));

    // Another host is turned away as it connects, before it can send anything.
    const rpc::CallOutcome stranger = CallBack(link, "STAT 4\r", "127.0.0.2");
    EXPECT_TRUE(testing::EndsWith(stranger.error, ": Connection reset by peer")) << stranger.error;
    EXPECT_EQ(ReadAll(link), "");
    EXPECT_EQ(notified, 0);

    // Two relays' worth of lines in quick succession, from two threads at once and one after
    // the other: each text stays whole and the order of arrival is kept.
    ASSERT_TRUE(CallBack(link, "?STAT ACK\r").ok);
    ASSERT_TRUE(CallBack(link, "STAT 3 0 0\r").ok);
    EXPECT_EQ(notified, 2);
    EXPECT_EQ(ReadAll(link), "?STAT ACK\rSTAT 3 0 0\r");

    std::thread other([&] { CallBack(link, std::string(300, 'B')); });
    CallBack(link, std::string(300, 'A'));
    other.join();
    const std::string both = ReadAll(link);
    EXPECT_TRUE(both == std::string(300, 'A') + std::string(300, 'B') ||
                both == std::string(300, 'B') + std::string(300, 'A'));

    EXPECT_EQ(log.lines, std::vector<std::string>{"Remote: callback server: refused a connection "
                                                  "from 127.0.0.2 (not allowed)"});
    link.Close();
    EXPECT_EQ(link.Read(nullptr, 0), -1);
}

TEST(RemoteLink, NoRelayListeningStartsNoCallbackServerAndReportsOnTheNextWrite) {
    std::uint16_t closedPort = 0;
    {
        FakeRelay gone;
        closedPort = gone.Port();
    }
    CRemoteLink link(LinkSettings(closedPort));
    RecordingLog log;
    link.SetLogSink(&log);
    EXPECT_FALSE(link.Start(CRemoteLink::kName, "127.0.0.1", CRemoteLink::kNumber, "127.0.0.1"));
    EXPECT_FALSE(link.CallbackServing());
    link.Stop();

    link.SetAddresses("127.0.0.1", "127.0.0.1");
    EXPECT_TRUE(link.Open("Remote")) << "the link counts as open whatever the relay does";
    ASSERT_TRUE(link.WaitIdle(5000));
    EXPECT_EQ(link.Write("?STAT\r", 6), -1);
    const std::string reason =
        "connect 127.0.0.1:" + std::to_string(closedPort) + ": Connection refused";
    EXPECT_EQ(link.LastError(), reason);
    EXPECT_EQ(link.Read(nullptr, 0), 0);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.back(), "Remote: " + reason);
    EXPECT_FALSE(link.CallbackServing());
}

TEST(RemoteLink, HungRelayCostsTheCallerNothingAndIsReportedAfterItsTimeOut) {
    testing::SilentPeer hung;
    CRemoteLink link(LinkSettings(hung.Port()));
    RecordingLog log;
    link.SetLogSink(&log);
    link.SetAddresses("127.0.0.1", "127.0.0.1");
    EXPECT_TRUE(link.Open("Remote"));
    // The attach is still waiting for its answer; writes are queued behind it, not waited for.
    EXPECT_EQ(link.Write("?STAT\r", 6), 6);
    ASSERT_TRUE(link.WaitIdle(5000));
    EXPECT_EQ(link.Write("?STAT\r", 6), -1);
    const std::string timedOut = "call 127.0.0.1:" + std::to_string(hung.Port()) + ": timed out";
    EXPECT_EQ(link.LastError(), timedOut);
    // Within the back-off nothing is called; afterwards writes are taken again.
    EXPECT_EQ(link.Write("?STAT\r", 6), -1);
    EXPECT_TRUE(WaitUntil([&] { return link.Write("?STAT\r", 6) == 6; }));
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.front(), "Remote: " + timedOut);
    link.Close();
}

TEST(RemoteLink, QueueOfWaitingCallsIsBounded) {
    testing::SilentPeer hung;
    CRemoteLink::Settings settings = LinkSettings(hung.Port());
    settings.callTimeoutMs = 2000;
    CRemoteLink link(settings);
    link.SetAddresses("127.0.0.1", "127.0.0.1");
    link.Open("Remote");
    std::size_t taken = 0;
    for (std::size_t i = 0; i < CRemoteLink::kMaxWaitingCalls + 5; ++i)
        taken += link.Write("x\r", 2) == 2;
    EXPECT_EQ(taken, CRemoteLink::kMaxWaitingCalls);
    EXPECT_NE(link.LastError().find("calls waiting"), std::string::npos) << link.LastError();
}

TEST(RemoteLink, CloseWhileTheRelayIsStillAnsweringTheAttachServesNoCallbacks) {
    FakeRelay slow(200);
    CRemoteLink link(LinkSettings(slow.Port()));
    link.SetAddresses("127.0.0.1", "127.0.0.1");
    link.Open("Remote");  // returns before the relay has answered
    link.Close();
    // While the detach is on its way (the relay takes its time with that too) the callback
    // server must not come up for the session that has already ended.
    bool served = false;
    ASSERT_TRUE(WaitUntil([&] {
        served = served || link.CallbackServing();
        return link.WaitIdle(1);
    }));
    EXPECT_FALSE(served);
    EXPECT_EQ(slow.Calls().size(), 2u) << "attach and detach";
}

TEST(RemoteLink, RemoteIpMayBeAHostName) {
    FakeRelay relay;
    CRemoteLink link(LinkSettings(relay.Port()));
    link.SetAddresses("localhost", "127.0.0.1");
    link.Open("Remote");
    ASSERT_TRUE(WaitUntil([&] { return link.CallbackServing(); }));
    // Replies are taken from the address the name resolved to.
    EXPECT_TRUE(CallBack(link, "?STAT ACK\r").ok);
    EXPECT_EQ(ReadAll(link), "?STAT ACK\r");
    link.Close();
}

}  // namespace
}  // namespace korva
