// The RPC servers facing hosts they do not control, over TCP on 127.0.0.x (all of 127/8 reaches
// this machine, so each address plays a host of its own): a host not allowed is refused as it
// connects and shows up in the log as a count; no host holds more than its share, so another
// still gets in; a connection that does not bind and call in time is closed whatever else it
// sends; an association holds a handful of contexts; a bind of another protocol version gets
// its bind_nak; and the panel's callback server keeps answering the relay through a lock-out.

#include <gtest/gtest.h>

#include <mutex>

#include "link/LogSink.h"
#include "remote/LogLimiter.h"
#include "remote/RemoteLink.h"
#include "remote/RpcClient.h"
#include "remote/RpcServer.h"
#include "remote/RpcServerConnection.h"
#include "remote/RpcStubs.h"
#include "tests/remote/HostileHost.h"
#include "tests/remote/RpcTestBytes.h"
#include "tests/remote/SocketTestSupport.h"

namespace korva {
namespace {

using rpc::Bytes;
using testing::ConnectFrom;
using testing::HostileHost;
using testing::WaitUntil;

// A callback server on 127.0.0.1 that records its log lines and the peers of its calls.
class Served {
public:
    explicit Served(rpc::RpcServer::Limits limits)
        : server_(rpc::kCallbackInterface, Handler(), limits) {
        server_.SetLog(std::make_shared<rpc::LogLimiter>([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(line);
        }));
    }
    bool Start() {
        std::string error;
        return server_.Start("127.0.0.1", 0, error);
    }
    rpc::RpcServer& Server() { return server_; }
    std::uint16_t Port() const { return server_.Port(); }
    std::vector<std::string> LogLines() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    std::vector<std::string> Peers() {
        std::lock_guard<std::mutex> lock(mutex_);
        return peers_;
    }
    rpc::CallOutcome Call(const std::string& from) {
        rpc::CallTarget target{"127.0.0.1", Port(), from, 2000, 2000};
        return rpc::CallProcedure(target, rpc::kCallbackInterface, rpc::op::kCallbackText,
                                  rpc::EncodeCallbackText("STAT 4\r"));
    }

private:
    rpc::RpcServer::Handler Handler() {
        return [this](const std::string& peer, std::uint16_t, const Bytes&) {
            std::lock_guard<std::mutex> lock(mutex_);
            peers_.push_back(peer);
            return std::uint32_t{0};
        };
    }
    std::mutex mutex_;
    std::vector<std::string> lines_;
    std::vector<std::string> peers_;
    rpc::RpcServer server_;
};

rpc::RpcServer::Limits Limits(int bindMs, int callMs, int idleMs) {
    rpc::RpcServer::Limits limits;
    limits.bindTimeoutMs = bindMs;
    limits.callTimeoutMs = callMs;
    limits.idleTimeoutMs = idleMs;
    return limits;
}

// One raw connection from a host of our choosing, read PDU by PDU.
class Peer {
public:
    Peer(const std::string& from, std::uint16_t port) : fd_(ConnectFrom(from, port)) {}
    ~Peer() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool Connected() const { return fd_ >= 0; }
    void Send(const Bytes& bytes) {
        [[maybe_unused]] const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    // The next whole PDU, or empty when the peer closed or nothing came within `ms`.
    Bytes Next(int ms = 2000) {
        Bytes pdu;
        std::string reason;
        const auto deadline = rpc::Clock::now() + std::chrono::milliseconds(ms);
        if (!rpc::ReceivePdu(fd_, framer_, pdu, deadline, reason)) {
            closed_ = reason != "timed out";
            return {};
        }
        return pdu;
    }
    // Whether the server closed the connection within `ms` (replies are read and dropped).
    bool ClosedWithin(int ms) {
        const auto end = rpc::Clock::now() + std::chrono::milliseconds(ms);
        while (!closed_ && rpc::Clock::now() < end) Next(20);
        return closed_;
    }

private:
    int fd_;
    rpc::PduFramer framer_;
    bool closed_ = false;
};

TEST(DefendedServer, HostsNotAllowedAreRefusedAsTheyConnectAndLoggedAsACount) {
    Served served(rpc::RpcServer::Limits{});
    served.Server().SetAllowedHosts({"127.0.0.1", "127.0.0.3"});
    ASSERT_TRUE(served.Start());
    std::size_t connected = 0;
    for (int i = 0; i < 200; ++i) {
        Peer stranger("127.0.0.2", served.Port());
        // A connect that the reset beats (seen on a loaded machine) is refused all the same.
        if (!stranger.Connected()) continue;
        ++connected;
        stranger.Send(rpc::BuildBind(1, rpc::kCallbackInterface));
        // Closed at once: long before any deadline of a connection that was let in.
        ASSERT_TRUE(stranger.ClosedWithin(1000)) << i;
    }
    EXPECT_GT(connected, 0u);
    EXPECT_GE(served.Server().Stats().refused, connected);
    EXPECT_LE(served.Server().Stats().refused, 200u);
    EXPECT_EQ(served.Server().OpenConnections(), 0u);
    EXPECT_FALSE(served.Call("127.0.0.2").ok);

    const rpc::CallOutcome allowed = served.Call("127.0.0.3");
    EXPECT_TRUE(allowed.ok) << allowed.error;
    EXPECT_TRUE(served.Call("127.0.0.1").ok);
    EXPECT_EQ(served.Peers(), (std::vector<std::string>{"127.0.0.3", "127.0.0.1"}));
    EXPECT_EQ(served.LogLines(),
              std::vector<std::string>{"refused a connection from 127.0.0.2 (not allowed)"});
}

TEST(DefendedServer, NoHostHoldsMoreThanItsShareAndAnotherHostAlwaysGetsIn) {
    // Deadlines far off, so that only the caps decide who holds what.
    rpc::RpcServer::Limits limits = Limits(10000, 10000, 10000);
    limits.connections = {8, 3};
    Served served(limits);
    ASSERT_TRUE(served.Start());
    std::vector<std::unique_ptr<HostileHost>> greedy;
    for (const char* host : {"127.0.0.3", "127.0.0.4", "127.0.0.5"})
        greedy.push_back(std::make_unique<HostileHost>(
            HostileHost::Plan{host, served.Port(), 5, true, rpc::kCallbackInterface, 100}));
    ASSERT_TRUE(WaitUntil([&] { return served.Server().OpenConnections() == 8; }));

    // Each call from a host holding nothing takes the oldest connection of a greedy one.
    for (const char* host : {"127.0.0.1", "127.0.0.6", "127.0.0.1", "127.0.0.6"}) {
        for (const char* h : {"127.0.0.3", "127.0.0.4", "127.0.0.5"})
            EXPECT_LE(served.Server().OpenConnections(h), 3u) << h;
        EXPECT_LE(served.Server().OpenConnections(), 8u);
        const rpc::CallOutcome outcome = served.Call(host);
        EXPECT_TRUE(outcome.ok) << host << ": " << outcome.error;
    }
    EXPECT_GT(served.Server().Stats().displaced, 0u);
    for (const auto& attacker : greedy) EXPECT_GT(attacker->Closed(), 0u);
}

TEST(DefendedServer, OnlyCallsKeepAConnectionOpen) {
    Served served(Limits(200, 200, 2000));
    ASSERT_TRUE(served.Start());
    const Bytes bind = rpc::BuildBind(1, rpc::kCallbackInterface);
    const Bytes alter =
        testing::ContextsOf(rpc::PacketType::kAlterContext, rpc::kCallbackInterface, 1, 1);
    Bytes orphaned = testing::CoCancel(5);
    orphaned[2] = 19;
    const struct {
        const char* name;
        bool bind;
        std::vector<Bytes> keepAlives;
        const char* logged;
    } cases[] = {
        {"silent", false, {}, "closed a connection from 127.0.0.3: no bind within 0.2 s"},
        {"co_cancel, no bind",
         false,
         {testing::CoCancel(2)},
         "closed a connection from 127.0.0.4: no bind within 0.2 s"},
        {"bound, then co_cancel, orphaned and alter_context",
         true,
         {testing::CoCancel(2), orphaned, alter},
         "closed a connection from 127.0.0.5: no call within 0.2 s of its bind"},
    };
    int host = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Peer peer("127.0.0." + std::to_string(host++), served.Port());
        ASSERT_TRUE(peer.Connected());
        if (c.bind) {
            peer.Send(bind);
            ASSERT_EQ(peer.Next().at(2), 12) << "bind_ack";
        }
        // Keep-alives every 50 ms, far more often than the deadline, until the server closes.
        bool closed = false;
        for (int i = 0; i < 100 && !closed; ++i) {
            for (const Bytes& pdu : c.keepAlives) peer.Send(pdu);
            closed = peer.ClosedWithin(50);
        }
        EXPECT_TRUE(closed);
        EXPECT_TRUE(WaitUntil([&] {
            const auto lines = served.LogLines();
            return std::find(lines.begin(), lines.end(), c.logged) != lines.end();
        }));
    }
    EXPECT_EQ(served.Server().Stats().timedOut, 3u);

    // Calls keep one association open past the call deadline: it goes on calling until another
    // one, bound beside it and never calling, has been closed for that deadline, and is still
    // served after; once the calls stop, the idle time closes it.
    Peer caller("127.0.0.6", served.Port());
    Peer witness("127.0.0.7", served.Port());
    caller.Send(bind);
    witness.Send(bind);
    ASSERT_EQ(caller.Next().at(2), 12);
    ASSERT_EQ(witness.Next().at(2), 12);
    auto call = [&](std::uint32_t id) {
        for (const Bytes& fragment : rpc::BuildRequest(id, 0, 0, rpc::EncodeCallbackText("x")))
            caller.Send(fragment);
        const Bytes response = caller.Next();
        return !response.empty() && response[2] == 2;
    };
    std::uint32_t id = 10;
    while (!witness.ClosedWithin(1)) {
        ASSERT_TRUE(call(id)) << "call " << id;
        ASSERT_LT(++id, 10000u) << "the witness was never closed";
    }
    EXPECT_TRUE(call(id)) << "after the witness's deadline";
    EXPECT_TRUE(caller.ClosedWithin(5000));
    EXPECT_EQ(served.Server().Stats().timedOut, 4u)
        << "the witness's deadline, and an idle end after calls is no refusal";
}

TEST(DefendedServer, AnAlterContextFloodLeavesAHandfulOfContexts) {
    Served served(rpc::RpcServer::Limits{});
    ASSERT_TRUE(served.Start());
    Peer peer("127.0.0.3", served.Port());
    peer.Send(rpc::BuildBind(1, rpc::kCallbackInterface));
    ASSERT_EQ(peer.Next().at(2), 12);
    // 65,535 new context ids, 255 to a packet.
    std::size_t accepted = 1;
    std::size_t limited = 0;
    for (std::uint32_t first = 1; first < 65536; first += 255) {
        const auto count = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, 65536 - first));
        peer.Send(testing::ContextsOf(rpc::PacketType::kAlterContext, rpc::kCallbackInterface,
                                      static_cast<std::uint16_t>(first), count));
        const Bytes reply = peer.Next();
        rpc::BindAckBody ack;
        ASSERT_TRUE(rpc::ParseBindAck(reply.data(), reply.size(), ack)) << first;
        for (const rpc::ContextResult& r : ack.results) {
            accepted += r.result == rpc::result::kAcceptance;
            limited += r.result == rpc::result::kProviderRejection &&
                       r.reason == rpc::result::kLocalLimitExceeded;
        }
    }
    EXPECT_EQ(accepted, rpc::ServerConnection::kMaxContexts);
    EXPECT_EQ(accepted + limited, 65536u);
    // The association still serves its first context.
    peer.Send(rpc::BuildRequest(2, 0, 0, rpc::EncodeCallbackText("x"))[0]);
    EXPECT_EQ(peer.Next().at(2), 2);
}

TEST(DefendedServer, ABindOfAnotherProtocolVersionGetsABindNak) {
    Served served(rpc::RpcServer::Limits{});
    ASSERT_TRUE(served.Start());
    for (const auto& [major, minor] : {std::pair{5, 2}, std::pair{6, 0}, std::pair{4, 0}}) {
        SCOPED_TRACE(std::to_string(major) + "." + std::to_string(minor));
        Peer peer("127.0.0.1", served.Port());
        Bytes bind = rpc::BuildBind(0x2a, rpc::kCallbackInterface);
        bind[0] = static_cast<std::uint8_t>(major);
        bind[1] = static_cast<std::uint8_t>(minor);
        peer.Send(bind);
        // Reason 4, protocol version not supported; one supported version, 5.0.
        EXPECT_EQ(testing::HexOf(peer.Next()),
                  "05 00 0d 03 10 00 00 00 18 00 00 00 2a 00 00 00 04 00 01 05 00 00 00 00");
        EXPECT_TRUE(peer.ClosedWithin(1000));
    }
}

// ---- the panel's callback server, as the remote link runs it ----

class RecordingLog : public CLogSink {
public:
    void Append(const std::string& text) override { lines.push_back(text); }
    std::vector<std::string> lines;
};

TEST(PanelCallbackServer, AnswersTheRelayWhileAnotherHostHoldsAllItCan) {
    rpc::RpcServer relay(rpc::kRelayInterface,
                         [](const std::string&, std::uint16_t, const Bytes&) { return 0u; });
    std::string error;
    ASSERT_TRUE(relay.Start("127.0.0.1", 0, error)) << error;
    CRemoteLink::Settings settings;
    settings.relayPort = relay.Port();
    settings.callbackPort = 0;
    settings.callbackAddress = "127.0.0.1";
    CRemoteLink link(settings);
    RecordingLog log;
    link.SetLogSink(&log);
    link.SetAddresses("127.0.0.1", "127.0.0.1");
    link.Open("Remote");
    ASSERT_TRUE(WaitUntil([&] { return link.CallbackServing(); }));

    // Hosts other than the Remote IP, one holding connections with keep-alives, the other
    // binding them, both opening new ones as theirs are closed; the relay calls back meanwhile.
    HostileHost stranger({"127.0.0.2", link.CallbackPort(), 16, false, rpc::kCallbackInterface});
    HostileHost binder({"127.0.0.3", link.CallbackPort(), 16, true, rpc::kCallbackInterface});
    ASSERT_TRUE(WaitUntil([&] { return stranger.Closed() > 16 && binder.Closed() > 16; }));
    // Each callback waits for the server to close another connection of the strangers', so
    // that the callbacks meet the lock-out all through its turns; every one is answered.
    int answered = 0;
    std::string expected;
    for (int i = 0; i < 30; ++i) {
        const std::uint64_t closed = stranger.Closed() + binder.Closed();
        ASSERT_TRUE(WaitUntil([&] { return stranger.Closed() + binder.Closed() > closed; }));
        const std::string text = "STAT " + std::to_string(i) + "\r";
        rpc::CallTarget target{"127.0.0.1", link.CallbackPort(), {}, 2000, 2000};
        if (rpc::CallProcedure(target, rpc::kCallbackInterface, rpc::op::kCallbackText,
                               rpc::EncodeCallbackText(text))
                .ok) {
            ++answered;
            expected += text;
        }
    }
    EXPECT_EQ(answered, 30);
    std::string received;
    char buffer[256];
    for (long n; (n = link.Read(buffer, sizeof buffer)) > 0;)
        received.append(buffer, static_cast<std::size_t>(n));
    EXPECT_EQ(received, expected);
    // Thousands of refusals, a few lines.
    EXPECT_LE(log.lines.size(), 5u);
    EXPECT_NE(std::find(log.lines.begin(), log.lines.end(),
                        "Remote: callback server: refused a connection from 127.0.0.2 "
                        "(not allowed)"),
              log.lines.end());
    link.Close();
}

}  // namespace
}  // namespace korva
