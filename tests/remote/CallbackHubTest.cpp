// One callback server for the heads of a program, over TCP on 127.0.0.1 with relays playing
// from other loopback addresses: each relay's calls reach the receiver that claimed it and no
// other, a relay has one receiver at a time, the server runs from the first attach to the last
// release on one port, and a receiver whose claim has ended is never called again. Then remote
// links sharing a hub against stand-in relays, and the relay transport kind that owns one.

#include "remote/CallbackHub.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "remote/RemoteLink.h"
#include "remote/RpcClient.h"
#include "remote/RpcServer.h"
#include "remote/RpcStubs.h"
#include "remote/SocketIo.h"
#include "session/RelayTransportKind.h"
#include "tests/remote/HostileHost.h"
#include "tests/remote/SocketTestSupport.h"

namespace korva {
namespace {

using rpc::Bytes;
using testing::EndsWith;
using testing::WaitUntil;

CallbackHub::Settings OnLoopback() {
    CallbackHub::Settings settings;
    settings.address = "127.0.0.1";
    settings.port = 0;
    return settings;
}

// Records what the hub hands it. `late` counts calls that came after `gone` was set.
class Receiver : public CallbackReceiver {
public:
    std::uint32_t OnRelayCall(std::uint16_t, const Bytes& stub) override {
        std::string text;
        if (!rpc::DecodeCallbackText(stub, text)) return rpc::status::kBadStubData;
        // A receiver that takes its time, so that calls are under way when its claim ends.
        if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (gone != nullptr && *gone) ++*late;
        std::lock_guard<std::mutex> lock(mutex_);
        texts_ += text;
        ++calls_;
        return 0;
    }
    void OnServerLog(const std::string& line) override {
        std::lock_guard<std::mutex> lock(mutex_);
        log_.push_back(line);
    }
    std::string Texts() {
        std::lock_guard<std::mutex> lock(mutex_);
        return texts_;
    }
    int Calls() {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    std::vector<std::string> Log() {
        std::lock_guard<std::mutex> lock(mutex_);
        return log_;
    }

    bool slow = false;
    const std::atomic<bool>* gone = nullptr;
    std::atomic<int>* late = nullptr;

private:
    std::mutex mutex_;
    std::string texts_;
    int calls_ = 0;
    std::vector<std::string> log_;
};

// A relay calling the panel back from `from`.
rpc::CallOutcome CallFrom(std::uint16_t port, const std::string& from, const std::string& text) {
    rpc::CallTarget target{"127.0.0.1", port, from, 1000, 2000};
    return rpc::CallProcedure(target, rpc::kCallbackInterface, rpc::op::kCallbackText,
                              rpc::EncodeCallbackText(text));
}

bool ResetAtConnect(const rpc::CallOutcome& outcome) {
    return !outcome.ok && EndsWith(outcome.error, ": Connection reset by peer");
}

TEST(CallbackHub, HandsEachRelaysCallsToTheReceiverThatClaimedItAndRefusesOtherHosts) {
    CallbackHub hub(OnLoopback());
    Receiver two;
    Receiver three;
    std::string error;
    const CallbackHub::Ticket t2 = hub.Claim("127.0.0.2", &two, error);
    const CallbackHub::Ticket t3 = hub.Claim("127.0.0.3", &three, error);
    ASSERT_NE(t2, 0u);
    ASSERT_NE(t3, 0u);
    EXPECT_FALSE(hub.Serving()) << "nothing has attached yet";
    ASSERT_TRUE(hub.Activate(t2, error)) << error;
    ASSERT_TRUE(hub.Activate(t3, error)) << error;
    EXPECT_TRUE(hub.Serving());

    // Interleaved, and from two threads at once.
    std::thread other([&] {
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(CallFrom(hub.Port(), "127.0.0.3", "B" + std::to_string(i) + "\r").ok);
    });
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(CallFrom(hub.Port(), "127.0.0.2", "A" + std::to_string(i) + "\r").ok);
    other.join();
    EXPECT_EQ(two.Texts(), "A0\rA1\rA2\rA3\rA4\r");
    EXPECT_EQ(three.Texts(), "B0\rB1\rB2\rB3\rB4\r");

    // A host no head uses is turned away as it connects; every served head hears of it.
    EXPECT_TRUE(ResetAtConnect(CallFrom(hub.Port(), "127.0.0.4", "STAT 4\r")));
    const std::vector<std::string> refusal{"refused a connection from 127.0.0.4 (not allowed)"};
    ASSERT_TRUE(WaitUntil([&] { return !two.Log().empty() && !three.Log().empty(); }));
    EXPECT_EQ(two.Log(), refusal);
    EXPECT_EQ(three.Log(), refusal);
    EXPECT_EQ(two.Calls() + three.Calls(), 10);
}

TEST(CallbackHub, ARelayHasOneReceiverUntilItsClaimIsReleased) {
    CallbackHub hub(OnLoopback());
    Receiver a;
    Receiver b;
    std::string error;
    const CallbackHub::Ticket first = hub.Claim("10.0.0.7", &a, error);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(hub.Claim("10.0.0.7", &b, error), 0u);
    EXPECT_EQ(error, "another head already uses the relay at 10.0.0.7");
    EXPECT_NE(hub.Claim("10.0.0.8", &b, error), 0u) << "another relay is no conflict";

    // The same receiver again (it opened again before its last session was let go): the newer
    // claim holds the relay, the older one names nothing any more.
    const CallbackHub::Ticket second = hub.Claim("10.0.0.7", &a, error);
    ASSERT_NE(second, 0u);
    EXPECT_NE(second, first);
    error.clear();
    EXPECT_FALSE(hub.Activate(first, error));
    EXPECT_TRUE(error.empty()) << error;
    hub.Release(first);
    EXPECT_EQ(hub.Claim("10.0.0.7", &b, error), 0u);

    // Deactivated, it stays reserved until released: the detach has yet to reach the relay,
    // and an attach of another head must not be overtaken by it.
    hub.Deactivate(second);
    EXPECT_EQ(hub.Claim("10.0.0.7", &b, error), 0u);
    EXPECT_FALSE(hub.Activate(second, error)) << "an ended claim does not come back";
    hub.Release(second);
    EXPECT_NE(hub.Claim("10.0.0.7", &b, error), 0u);
    EXPECT_FALSE(hub.Serving());
}

TEST(CallbackHub, ServesFromTheFirstAttachToTheLastReleaseAndKeepsItsPort) {
    CallbackHub hub(OnLoopback());
    Receiver a;
    Receiver b;
    std::string error;
    const CallbackHub::Ticket ta = hub.Claim("127.0.0.2", &a, error);
    const CallbackHub::Ticket tb = hub.Claim("127.0.0.3", &b, error);
    ASSERT_TRUE(hub.Activate(ta, error)) << error;
    const std::uint16_t port = hub.Port();
    ASSERT_NE(port, 0) << "the port the system handed out";
    ASSERT_TRUE(hub.Activate(tb, error)) << error;

    hub.Release(ta);
    EXPECT_TRUE(hub.Serving()) << "b's relay is still attached";
    EXPECT_FALSE(hub.Serves(ta));
    EXPECT_TRUE(hub.Serves(tb));
    EXPECT_TRUE(ResetAtConnect(CallFrom(port, "127.0.0.2", "A\r")));
    EXPECT_TRUE(CallFrom(port, "127.0.0.3", "B\r").ok);
    hub.Deactivate(tb);
    EXPECT_TRUE(ResetAtConnect(CallFrom(port, "127.0.0.3", "B\r")));
    hub.Release(tb);
    EXPECT_FALSE(hub.Serving());
    EXPECT_EQ(a.Texts(), "");
    EXPECT_EQ(b.Texts(), "B\r");

    // The relays were told where to call: the next attach is served on the same port.
    const CallbackHub::Ticket again = hub.Claim("127.0.0.2", &a, error);
    ASSERT_TRUE(hub.Activate(again, error)) << error;
    EXPECT_EQ(hub.Port(), port);
    EXPECT_TRUE(CallFrom(port, "127.0.0.2", "A\r").ok);
    EXPECT_EQ(a.Texts(), "A\r");
}

TEST(CallbackHub, AReceiverIsNeverCalledOnceItsClaimHasEnded) {
    CallbackHub hub(OnLoopback());
    std::atomic<bool> gone{false};
    std::atomic<int> late{0};
    auto receiver = std::make_unique<Receiver>();
    receiver->slow = true;
    receiver->gone = &gone;
    receiver->late = &late;
    std::string error;
    const CallbackHub::Ticket ticket = hub.Claim("127.0.0.2", receiver.get(), error);
    ASSERT_TRUE(hub.Activate(ticket, error)) << error;

    // Four relay threads call as fast as they are answered while the claim ends.
    std::atomic<bool> stop{false};
    std::atomic<int> refused{0};
    std::vector<std::thread> relays;
    for (int i = 0; i < 4; ++i)
        relays.emplace_back([&] {
            while (!stop) refused += !CallFrom(hub.Port(), "127.0.0.2", "STAT 0\r").ok;
        });
    ASSERT_TRUE(WaitUntil([&] { return receiver->Calls() >= 40; }));
    hub.Deactivate(ticket);
    gone = true;
    // The link goes away at once, as a closed head's line does.
    receiver.reset();
    const bool refusing = WaitUntil([&] { return refused >= 40; });
    stop = true;
    for (std::thread& relay : relays) relay.join();
    EXPECT_TRUE(refusing);
    EXPECT_EQ(late, 0) << "calls reached the receiver after its claim ended";
    hub.Release(ticket);
}

TEST(CallbackHub, ACallOnAConnectionAdmittedBeforeTheClaimEndedIsRefused) {
    CallbackHub hub(OnLoopback());
    Receiver ending;
    Receiver other;
    std::string error;
    const CallbackHub::Ticket ticket = hub.Claim("127.0.0.2", &ending, error);
    const CallbackHub::Ticket stays = hub.Claim("127.0.0.3", &other, error);
    ASSERT_TRUE(hub.Activate(ticket, error)) << error;
    ASSERT_TRUE(hub.Activate(stays, error)) << error;

    // The relay connects and binds while its head is attached, and calls once it is not.
    const int fd = testing::ConnectFrom("127.0.0.2", hub.Port());
    ASSERT_GE(fd, 0);
    rpc::PduFramer framer;
    Bytes reply;
    std::string reason;
    auto next = [&] {
        return rpc::ReceivePdu(fd, framer, reply, rpc::Clock::now() + std::chrono::seconds(5),
                               reason);
    };
    const Bytes bind = rpc::BuildBind(1, rpc::kCallbackInterface);
    ASSERT_EQ(::send(fd, bind.data(), bind.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bind.size()));
    ASSERT_TRUE(next()) << reason;
    hub.Deactivate(ticket);
    const Bytes call =
        rpc::BuildRequest(2, 0, rpc::op::kCallbackText, rpc::EncodeCallbackText("STAT 4 0 0\r"))[0];
    ASSERT_EQ(::send(fd, call.data(), call.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(call.size()));
    ASSERT_TRUE(next()) << reason;
    ::close(fd);
    std::uint32_t status = 0;
    ASSERT_TRUE(rpc::ParseFault(reply.data(), reply.size(), status));
    EXPECT_EQ(status, rpc::status::kAccessDenied);
    EXPECT_EQ(ending.Texts(), "");
    ASSERT_TRUE(WaitUntil([&] { return !other.Log().empty(); }));
    EXPECT_EQ(other.Log(), std::vector<std::string>{
                               "refused a callback from 127.0.0.2 (no head attached there)"});
    EXPECT_TRUE(ending.Log().empty()) << "a receiver whose claim has ended hears nothing";
}

// ---- remote links sharing a hub ----

// Serves the relay interface on `address` and a port the system hands out; records the
// procedures called.
class FakeRelay {
public:
    explicit FakeRelay(const std::string& address) {
        std::string error;
        server_.Start(address, 0, error);
    }
    std::uint16_t Port() const { return server_.Port(); }
    std::vector<std::uint16_t> Ops() {
        std::lock_guard<std::mutex> lock(mutex_);
        return ops_;
    }
    std::vector<std::string> Texts() {
        std::lock_guard<std::mutex> lock(mutex_);
        return texts_;
    }

private:
    std::mutex mutex_;
    std::vector<std::uint16_t> ops_;
    std::vector<std::string> texts_;
    rpc::RpcServer server_{rpc::kRelayInterface,
                           [this](const std::string&, std::uint16_t opnum, const Bytes& stub) {
                               rpc::RelayArguments args;
                               if (opnum == rpc::op::kRelaySend) rpc::DecodeRelaySend(stub, args);
                               std::lock_guard<std::mutex> lock(mutex_);
                               ops_.push_back(opnum);
                               if (opnum == rpc::op::kRelaySend) texts_.push_back(args.text);
                               return std::uint32_t{0};
                           }};
};

CRemoteLink::Settings LinkSettings(std::uint16_t relayPort) {
    CRemoteLink::Settings settings;
    settings.relayPort = relayPort;
    settings.callbackPort = 0;
    settings.callbackAddress = "127.0.0.1";
    settings.connectTimeoutMs = 500;
    settings.callTimeoutMs = 500;
    settings.backoffMs = 200;
    return settings;
}

std::string ReadAll(CRemoteLink& link) {
    std::string all;
    char buffer[64];
    for (long n; (n = link.Read(buffer, sizeof buffer)) > 0;)
        all.append(buffer, static_cast<std::size_t>(n));
    return all;
}

constexpr std::uint16_t kAttach = rpc::op::kRelayAttach;
constexpr std::uint16_t kDetach = rpc::op::kRelayDetach;

TEST(RemoteLinksOnOneHub, EachHearsOnlyItsRelayAndASecondLinkToARelayIsRefused) {
    auto hub = std::make_shared<CallbackHub>(OnLoopback());
    FakeRelay relay2("127.0.0.2");
    FakeRelay relay3("127.0.0.3");
    CRemoteLink a(LinkSettings(relay2.Port()), hub);
    CRemoteLink b(LinkSettings(relay3.Port()), hub);
    a.SetAddresses("127.0.0.2", "127.0.0.1");
    b.SetAddresses("127.0.0.3", "127.0.0.1");
    ASSERT_TRUE(a.Open("Remote"));
    ASSERT_TRUE(b.Open("Remote"));
    ASSERT_TRUE(WaitUntil([&] { return a.CallbackServing() && b.CallbackServing(); }));
    EXPECT_EQ(a.CallbackPort(), hub->Port());
    EXPECT_EQ(b.CallbackPort(), hub->Port());

    ASSERT_TRUE(CallFrom(hub->Port(), "127.0.0.2", "STAT 1 0 0\r").ok);
    ASSERT_TRUE(CallFrom(hub->Port(), "127.0.0.3", "STAT 2 0 0\r").ok);
    ASSERT_TRUE(CallFrom(hub->Port(), "127.0.0.2", "?LEV 50 ACK\r").ok);
    EXPECT_EQ(ReadAll(a), "STAT 1 0 0\r?LEV 50 ACK\r");
    EXPECT_EQ(ReadAll(b), "STAT 2 0 0\r");

    // A third link for the relay `a` uses fails to open, and the relay hears nothing of it.
    CRemoteLink c(LinkSettings(relay2.Port()), hub);
    c.SetAddresses("127.0.0.2", "127.0.0.1");
    EXPECT_FALSE(c.Open("Remote"));
    EXPECT_FALSE(c.IsOpen());
    EXPECT_EQ(c.LastError(), "another head already uses the relay at 127.0.0.2");
    ASSERT_TRUE(c.WaitIdle(5000));
    EXPECT_EQ(relay2.Ops(), std::vector<std::uint16_t>{kAttach});
    ASSERT_EQ(a.Write("?STAT\r", 6), 6);
    ASSERT_TRUE(a.WaitIdle(5000));
    EXPECT_EQ(relay2.Texts(), std::vector<std::string>{"?STAT\r"});

    // Closing `a` leaves `b` served, and frees the relay for another link once the detach
    // is out.
    a.Close();
    ASSERT_TRUE(a.WaitIdle(5000));
    EXPECT_TRUE(b.CallbackServing());
    EXPECT_TRUE(ResetAtConnect(CallFrom(hub->Port(), "127.0.0.2", "STAT 1 0 0\r")));
    ASSERT_TRUE(CallFrom(hub->Port(), "127.0.0.3", "STAT 2 0 1\r").ok);
    EXPECT_EQ(ReadAll(b), "STAT 2 0 1\r");
    ASSERT_TRUE(c.Open("Remote")) << c.LastError();
    ASSERT_TRUE(WaitUntil([&] { return c.CallbackServing(); }));
    ASSERT_TRUE(CallFrom(hub->Port(), "127.0.0.2", "STAT 3 0 0\r").ok);
    EXPECT_EQ(ReadAll(c), "STAT 3 0 0\r");
    c.Close();
    b.Close();
    ASSERT_TRUE(c.WaitIdle(5000));
    ASSERT_TRUE(b.WaitIdle(5000));
    EXPECT_EQ(relay2.Ops(), (std::vector<std::uint16_t>{kAttach, rpc::op::kRelaySend, kDetach,
                                                        kAttach, kDetach}));
    EXPECT_FALSE(hub->Serving()) << "the last link let its relay go";
}

TEST(RemoteLinksOnOneHub, ARelayNamedByAHostNameIsClaimedAsItResolvesAndNeverReached) {
    auto hub = std::make_shared<CallbackHub>(OnLoopback());
    FakeRelay relay("127.0.0.1");
    CRemoteLink a(LinkSettings(relay.Port()), hub);
    a.SetAddresses("127.0.0.1", "127.0.0.1");
    ASSERT_TRUE(a.Open("Remote"));
    ASSERT_TRUE(WaitUntil([&] { return a.CallbackServing(); }));

    // Open does not wait for the worker, so the refusal comes as the answer to a write.
    CRemoteLink::Settings settings = LinkSettings(relay.Port());
    settings.startWaitMs = 0;
    CRemoteLink byName(settings, hub);
    byName.SetAddresses("localhost", "127.0.0.1");
    const std::string refusal = "another head already uses the relay at 127.0.0.1";
    if (byName.Open("Remote")) {
        ASSERT_TRUE(byName.WaitIdle(5000));
        for (const std::string text : {"!RUN\r", "?STAT\r", "!RUN\r"}) {
            EXPECT_EQ(byName.Write(text.data(), static_cast<long>(text.size())), -1) << text;
            EXPECT_EQ(byName.LastError(), refusal);
        }
        byName.Close();
    } else {
        EXPECT_EQ(byName.LastError(), refusal);
    }
    ASSERT_TRUE(byName.WaitIdle(5000));
    EXPECT_EQ(relay.Ops(), std::vector<std::uint16_t>{kAttach}) << "only a's attach";
    EXPECT_TRUE(a.CallbackServing());
    ASSERT_TRUE(CallFrom(hub->Port(), "127.0.0.1", "STAT 1 0 0\r").ok);
    EXPECT_EQ(ReadAll(a), "STAT 1 0 0\r");
    a.Close();
}

TEST(RelayTransportKind, TheLinksItMakesShareItsHubAndEachKindHasItsOwn) {
    FakeRelay relay("127.0.0.2");
    RelayTransportKind kind(LinkSettings(relay.Port()));
    const std::unique_ptr<Transport> first = kind.Make("relay:127.0.0.2/127.0.0.1", nullptr);
    const std::unique_ptr<Transport> second = kind.Make("relay:127.0.0.2", nullptr);
    const std::unique_ptr<Transport> elsewhere = kind.Make("relay:127.0.0.3/127.0.0.1", nullptr);
    ASSERT_TRUE(first && second && elsewhere);
    ASSERT_TRUE(first->Open("relay:127.0.0.2/127.0.0.1"));
    EXPECT_FALSE(second->Open("relay:127.0.0.2"));
    EXPECT_EQ(second->LastError(), "another head already uses the relay at 127.0.0.2");
    EXPECT_TRUE(elsewhere->Open("relay:127.0.0.3/127.0.0.1")) << "another relay is no conflict";

    auto* link = dynamic_cast<CRemoteLink*>(first.get());
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return link->CallbackServing(); }));
    EXPECT_EQ(&link->Hub(), &kind.Hub());
    EXPECT_EQ(&dynamic_cast<CRemoteLink&>(*elsewhere).Hub(), &kind.Hub());
    ASSERT_TRUE(CallFrom(kind.Hub().Port(), "127.0.0.2", "STAT 1 0 0\r").ok);
    EXPECT_EQ(ReadAll(*link), "STAT 1 0 0\r");

    // Nothing is process-wide: a second kind (another program's registry, say) has a hub of
    // its own, which knows nothing of the first one's relays.
    RelayTransportKind other(LinkSettings(relay.Port()));
    const std::unique_ptr<Transport> apart = other.Make("relay:127.0.0.2/127.0.0.1", nullptr);
    EXPECT_TRUE(apart->Open("relay:127.0.0.2/127.0.0.1"));
    EXPECT_NE(&dynamic_cast<CRemoteLink&>(*apart).Hub(), &kind.Hub());
    apart->Close();
    first->Close();
    elsewhere->Close();
}

}  // namespace
}  // namespace korva
