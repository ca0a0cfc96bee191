// korva-relay's service in this process, with the test playing the head on a pseudo-terminal and
// the panel on 127.0.0.1, while other loopback addresses play hosts on the network: the panel is
// served through a lock-out, floods of refusals make a few log lines and leave room for the one
// that matters, an overlong text is refused, the head is heard while a text is written, and the
// head's side is bounded: an overlong line goes on in pieces, and lines beyond those that may
// wait for a slow panel are dropped.
// Last, the program itself: refused options end it with the status its unit does not restart,
// and relays serving on addresses of their own call the panel back from those addresses.

#include <gtest/gtest.h>
#include <termios.h>

#include <condition_variable>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>

#include "remote/RpcClient.h"
#include "remote/RpcServer.h"
#include "remote/RpcStubs.h"
#include "tests/remote/ChildProcess.h"
#include "tests/remote/HostileHost.h"
#include "tests/remote/SocketTestSupport.h"
#include "tests/support/PtyPair.h"
#include "tools/relay/RelayService.h"

namespace korva::relay {
namespace {

using korva::testing::HostileHost;
using korva::testing::WaitUntil;
using rpc::Bytes;

class RelayService : public ::testing::Test {
protected:
    void StartRelay(rpc::RpcServer::Limits limits = {}, bool verbose = false) {
        ASSERT_TRUE(head.Ok());
        std::string error;
        ASSERT_TRUE(panel.Start("127.0.0.1", 0, error)) << error;
        RelayOptions options;
        options.device = head.SlavePath();
        options.listenAddress = "127.0.0.1";
        options.port = 0;
        options.callbackPort = panel.Port();
        options.allow = {"127.0.0.1", "127.0.0.3"};
        options.verbose = verbose;
        relay = std::make_unique<CRelayService>(
            options,
            [this](const std::string& line) {
                std::lock_guard<std::mutex> lock(mutex);
                reports.push_back(line);
            },
            limits);
        ASSERT_TRUE(relay->Start(error)) << error;
    }
    rpc::CallOutcome Call(std::uint16_t opnum, const Bytes& stub, const std::string& from) {
        rpc::CallTarget target{"127.0.0.1", relay->Port(), from, 2000, 5000};
        return rpc::CallProcedure(target, rpc::kRelayInterface, opnum, stub);
    }
    rpc::CallOutcome Attach(const std::string& from, std::array<std::int32_t, 4> callBack) {
        rpc::RelayArguments args;
        args.address = callBack;
        args.number = 1000;
        args.name = "Zorb";
        return Call(rpc::op::kRelayAttach, rpc::EncodeRelayAttach(args), from);
    }
    rpc::CallOutcome Send(const std::string& text, const std::string& from = "127.0.0.1") {
        rpc::RelayArguments args;
        args.address = {127, 0, 0, 1};
        args.number = 1000;
        args.name = "Zorb";
        args.text = text;
        return Call(rpc::op::kRelaySend, rpc::EncodeRelaySend(args), from);
    }
    std::vector<std::string> Reports() {
        std::lock_guard<std::mutex> lock(mutex);
        return reports;
    }
    bool Reported(const std::string& line) {
        const auto lines = Reports();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    std::string CalledBack() {
        std::lock_guard<std::mutex> lock(mutex);
        return calledBack;
    }
    // Each callback's text, in order.
    std::vector<std::string> Texts() {
        std::lock_guard<std::mutex> lock(mutex);
        return texts;
    }
    // While held, the panel takes a callback and answers it only once let go (or after 2.5 s,
    // within the relay's 3 s wait for an answer, should the test fail before letting go).
    void Hold() {
        std::lock_guard<std::mutex> lock(mutex);
        held = true;
    }
    void LetGo() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            held = false;
        }
        changed.notify_all();
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    std::vector<std::string> reports;
    std::string calledBack;
    std::vector<std::string> texts;
    korva::testing::PtyPair head;
    rpc::RpcServer panel{
        rpc::kCallbackInterface, [this](const std::string&, std::uint16_t, const Bytes& stub) {
            std::string text;
            if (!rpc::DecodeCallbackText(stub, text)) return rpc::status::kBadStubData;
            std::unique_lock<std::mutex> lock(mutex);
            calledBack += text;
            texts.push_back(text);
            changed.notify_all();
            changed.wait_for(lock, std::chrono::milliseconds(2500), [this] { return !held; });
            return std::uint32_t{0};
        }};
    std::unique_ptr<CRelayService> relay;
};

TEST_F(RelayService, ServesThePanelWhileOtherHostsHoldAllTheyCan) {
    // Short deadlines, so that the held connections are closed and opened again many times.
    rpc::RpcServer::Limits limits;
    limits.bindTimeoutMs = limits.callTimeoutMs = 500;
    ASSERT_NO_FATAL_FAILURE(StartRelay(limits));
    ASSERT_TRUE(Attach("127.0.0.1", {127, 0, 0, 1}).ok);

    // A host not allowed, then an allowed one that binds, each with 16 connections kept alive
    // by co_cancel and opened again as they are closed. Each of the panel's sends waits for the
    // server to close another of the attacker's connections, so that the sends meet the
    // lock-out all through its turns; every one of them is answered.
    int answered = 0;
    int sends = 0;
    std::string sent;
    auto poll = [&](const HostileHost& attacker, int calls) {
        for (int i = 0; i < calls; ++i) {
            const std::uint64_t closed = attacker.Closed();
            ASSERT_TRUE(WaitUntil([&] { return attacker.Closed() > closed; }));
            const std::string text = "?STAT " + std::to_string(sends++) + "\r";
            if (Send(text).ok) {
                ++answered;
                sent += text;
            }
        }
    };
    std::uint64_t strangerClosed = 0;
    {
        HostileHost stranger({"127.0.0.2", relay->Port(), 16, false, rpc::kRelayInterface});
        ASSERT_TRUE(WaitUntil([&] { return stranger.Closed() > 16; }));
        ASSERT_NO_FATAL_FAILURE(poll(stranger, 15));
        strangerClosed = stranger.Closed();
    }
    std::uint64_t allowedClosed = 0;
    {
        HostileHost allowed({"127.0.0.3", relay->Port(), 16, true, rpc::kRelayInterface});
        ASSERT_TRUE(WaitUntil([&] { return allowed.Closed() > 16; }));
        ASSERT_NO_FATAL_FAILURE(poll(allowed, 15));
        allowedClosed = allowed.Closed();
    }
    std::printf(
        "[figure] connections closed under the attackers while the panel sent 30 texts: %llu "
        "not allowed, %llu allowed\n",
        static_cast<unsigned long long>(strangerClosed),
        static_cast<unsigned long long>(allowedClosed));
    EXPECT_EQ(answered, 30);
    EXPECT_EQ(head.Received(500, 100), sent) << "every answered text reached the head";
}

TEST_F(RelayService, FloodsOfRefusalsMakeAFewLinesAndTheReplacementStillShows) {
    ASSERT_NO_FATAL_FAILURE(StartRelay());
    ASSERT_TRUE(Attach("127.0.0.1", {127, 0, 0, 1}).ok);
    const std::size_t before = Reports().size();

    // 3000 sends from an allowed host that has not attached, on one association, as fast as
    // they are answered.
    const int fd = korva::testing::ConnectFrom("127.0.0.3", relay->Port());
    ASSERT_GE(fd, 0);
    auto put = [&](const Bytes& pdu) {
        ASSERT_EQ(::send(fd, pdu.data(), pdu.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(pdu.size()));
    };
    rpc::PduFramer framer;
    Bytes reply;
    std::string reason;
    auto next = [&] {
        return rpc::ReceivePdu(fd, framer, reply, rpc::Clock::now() + std::chrono::seconds(5),
                               reason);
    };
    put(rpc::BuildBind(1, rpc::kRelayInterface));
    ASSERT_TRUE(next()) << reason;
    rpc::RelayArguments args;
    args.address = {127, 0, 0, 3};
    args.text = "!RUN\r";
    const Bytes stub = rpc::EncodeRelaySend(args);
    int refused = 0;
    for (std::uint32_t batch = 0; batch < 30; ++batch) {
        for (std::uint32_t i = 0; i < 100; ++i)
            put(rpc::BuildRequest(2 + batch * 100 + i, 0, rpc::op::kRelaySend, stub)[0]);
        for (int i = 0; i < 100; ++i) {
            ASSERT_TRUE(next()) << reason;
            std::uint32_t status = 0;
            refused += rpc::ParseFault(reply.data(), reply.size(), status) &&
                       status == rpc::status::kAccessDenied;
        }
    }
    ::close(fd);
    EXPECT_EQ(refused, 3000);
    // 3000 connections from a host not allowed.
    for (int i = 0; i < 3000; ++i) {
        const int stranger = korva::testing::ConnectFrom("127.0.0.2", relay->Port());
        if (stranger >= 0) ::close(stranger);
    }

    // The line that matters is there at once, whatever came before it.
    ASSERT_TRUE(Attach("127.0.0.3", {127, 0, 0, 3}).ok);
    EXPECT_TRUE(Reported("panel at 127.0.0.1 replaced"));
    const std::vector<std::string> lines = Reports();
    std::printf("[figure] log lines for 3000 refused calls and 3000 refused connections: %zu\n",
                lines.size() - before);
    EXPECT_LE(lines.size() - before, 50u);
    EXPECT_TRUE(Reported("refused a send from 127.0.0.3 (not attached)"));
    EXPECT_TRUE(Reported("refused a connection from 127.0.0.2 (not allowed)"));
    EXPECT_EQ(head.Received(200), "") << "nothing of it reached the head";
}

TEST_F(RelayService, RefusesAnOverlongTextAndRelaysTheHeadWhileATextIsWritten) {
    // A second descriptor of the head's line, opened before the relay claims it, through which
    // the test turns on software flow control: an XOFF from the head then stops our writes
    // the way a slow head would, for as long as the test likes.
    const int line = ::open(head.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(line, 0);
    ASSERT_NO_FATAL_FAILURE(StartRelay({}, true));
    ASSERT_TRUE(Attach("127.0.0.1", {127, 0, 0, 1}).ok);

    const rpc::CallOutcome overlong = Send(std::string(20000, 'A'));
    EXPECT_TRUE(korva::testing::EndsWith(overlong.error, "fault 0x000006C6 invalid bound"))
        << overlong.error;
    EXPECT_TRUE(Reported("refused a text of 20000 characters from 127.0.0.1 (at most 1024)"));
    ASSERT_TRUE(Send("?LEV\r").ok);
    EXPECT_EQ(head.Received(), "?LEV\r");

    termios flow{};
    ASSERT_EQ(::tcgetattr(line, &flow), 0);
    flow.c_iflag |= IXON;
    ASSERT_EQ(::tcsetattr(line, TCSANOW, &flow), 0);
    ASSERT_TRUE(head.Send("\x13"));
    ASSERT_TRUE(WaitUntil([&] {
        pollfd room{line, POLLOUT, 0};
        return ::poll(&room, 1, 0) == 0;
    })) << "the line stopped";

    // The longest text there may be, written while the line is stopped; meanwhile the head
    // says something, and the panel hears it before the send is done.
    const std::string text(CRelayService::kMaxSendText, 'T');
    std::atomic<bool> sendDone{false};
    rpc::CallOutcome sendOutcome;
    std::thread sender([&] {
        sendOutcome = Send(text);
        sendDone = true;
    });
    ASSERT_TRUE(WaitUntil([&] {
        for (const std::string& r : Reports())
            if (r.rfind("to head: TTT", 0) == 0) return true;
        return false;
    }));
    head.Say("STAT 4 0 0");
    const bool heard = WaitUntil([&] { return CalledBack() == "STAT 4 0 0\r"; });
    const bool doneBeforeHeard = sendDone;
    ASSERT_TRUE(head.Send("\x11"));
    sender.join();
    ::close(line);
    EXPECT_TRUE(heard);
    EXPECT_FALSE(doneBeforeHeard) << "the head's line waited for the write";
    EXPECT_TRUE(sendOutcome.ok) << sendOutcome.error;
    EXPECT_EQ(head.Received(), text);
}

// A head that never ends its line costs the relay no more than a line's room: the line goes to
// the panel in pieces of the longest a line may be, and the next line arrives whole.
TEST_F(RelayService, AnOverlongLineFromTheHeadIsHandedOnInPiecesAndTheNextArrivesWhole) {
    ASSERT_NO_FATAL_FAILURE(StartRelay());
    ASSERT_TRUE(Attach("127.0.0.1", {127, 0, 0, 1}).ok);
    const std::size_t cap = CRelayService::kMaxLineLength;
    const std::string overlong = std::string(2 * cap, 'X') + std::string(1000, 'Y') + "\r";
    ASSERT_TRUE(head.SendAll(overlong + "?STAT MDRN ACK\r"));
    ASSERT_TRUE(WaitUntil([&] { return Texts().size() >= 4; }));
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{std::string(cap, 'X'), std::string(cap, 'X'),
                                        std::string(1000, 'Y') + "\r", "?STAT MDRN ACK\r"}));
    // And the way to the head still works.
    ASSERT_TRUE(Send("?LEV\r").ok);
    EXPECT_EQ(head.Received(), "?LEV\r");
}

// A panel that does not keep up: while it holds one callback, the head's lines wait up to the
// bound; the newest beyond it are dropped (counted, and said once in the log), those waiting
// reach the panel in order once it answers, and later lines follow as usual.
TEST_F(RelayService, LinesBeyondTheBoundWaitingForThePanelAreDroppedAndTheRestArriveInOrder) {
    ASSERT_NO_FATAL_FAILURE(StartRelay());
    ASSERT_TRUE(Attach("127.0.0.1", {127, 0, 0, 1}).ok);
    Hold();
    head.Say("LINE 0");
    ASSERT_TRUE(WaitUntil([&] { return Texts().size() == 1; })) << "the panel holds line 0";

    const std::size_t bound = CRelayService::kMaxWaitingLines;
    const std::size_t extra = 100;
    std::string flood;
    for (std::size_t i = 1; i <= bound + extra; ++i) flood += "LINE " + std::to_string(i) + "\r";
    ASSERT_TRUE(head.SendAll(flood));
    // The lines dropped are the last ones, so once they are counted every line has been read.
    ASSERT_TRUE(WaitUntil([&] { return relay->DroppedLines() == extra; }))
        << relay->DroppedLines() << " dropped";
    EXPECT_EQ(Texts().size(), 1u) << "the panel still holds line 0";
    LetGo();

    head.Say("LINE AFTER");
    ASSERT_TRUE(WaitUntil([&] { return Texts().size() == bound + 2; }, 20000))
        << Texts().size() << " lines arrived";
    const std::vector<std::string> texts = Texts();
    for (std::size_t i = 0; i <= bound; ++i)
        ASSERT_EQ(texts[i], "LINE " + std::to_string(i) + "\r") << i;
    EXPECT_EQ(texts.back(), "LINE AFTER\r");
    EXPECT_EQ(relay->DroppedLines(), extra);
    EXPECT_TRUE(Reported("line from the head dropped: panel does not keep up"));
}

// The unit's RestartPreventExitStatus= names the status korva-relay ends with on refused
// options, so a relay that cannot start as configured is not started again every 5 s.
TEST(RelayProgram, RefusedOptionsEndItWithTheStatusItsUnitDoesNotRestart) {
    std::ifstream unit(std::string(KORVA_SOURCE_DIR) + "/packaging/korva-relay.service.in");
    std::stringstream text;
    text << unit.rdbuf();
    std::smatch match;
    const std::string content = text.str();
    ASSERT_TRUE(
        std::regex_search(content, match, std::regex("\nRestartPreventExitStatus=([0-9]+)\n")));
    korva::testing::ChildProcess relay(
        {KORVA_RELAY_PATH, "--device", "/dev/null", "--allow", "10.0.0.7,0.0.0.0"},
        korva::testing::ChildProcess::Errors::kWithOutput);
    std::string said;
    ASSERT_TRUE(relay.ReadLine(said));
    EXPECT_EQ(said,
              "korva-relay: --allow: 0.0.0.0 cannot be a panel's address: it is the unspecified "
              "address");
    EXPECT_EQ(relay.Wait(10000), std::stoi(match[1]));
}

// One panel drives several relays on this machine, each serving on a loopback address of its
// own, with one callback server for them all that tells them apart by where a call comes from.
// A relay serving on all addresses leaves the source to the routing table: towards 127.0.0.1
// that is 127.0.0.1.
TEST(RelayProgram, EachRelayCallsBackFromTheAddressItServesOn) {
    std::mutex mutex;
    std::map<std::string, std::string> callerOf;  // text -> the address it came from
    rpc::RpcServer panel(rpc::kCallbackInterface,
                         [&](const std::string& peer, std::uint16_t, const Bytes& stub) {
                             std::string text;
                             if (!rpc::DecodeCallbackText(stub, text))
                                 return rpc::status::kBadStubData;
                             std::lock_guard<std::mutex> lock(mutex);
                             callerOf[text] = peer;
                             return std::uint32_t{0};
                         });
    std::string error;
    ASSERT_TRUE(panel.Start("127.0.0.1", 0, error)) << error;

    struct Relay {
        std::string listen;  // what --listen is given
        std::string reach;   // where the panel reaches it
        std::string from;    // where its callbacks must come from
        std::string line;    // what its head says
        korva::testing::PtyPair head;
        std::unique_ptr<korva::testing::ChildProcess> process;
    };
    Relay relays[] = {
        {"127.0.0.2", "127.0.0.2", "127.0.0.2", "STAT 1 0 0", {}, {}},
        {"127.0.0.3", "127.0.0.3", "127.0.0.3", "STAT 2 0 0", {}, {}},
        {"0.0.0.0", "127.0.0.1", "127.0.0.1", "STAT 3 0 0", {}, {}},
    };
    const std::regex serving("korva-relay: serving on ([0-9.]+):([0-9]+), head on .*");
    for (Relay& relay : relays) {
        SCOPED_TRACE(relay.listen);
        ASSERT_TRUE(relay.head.Ok());
        relay.process = std::make_unique<korva::testing::ChildProcess>(
            std::vector<std::string>{KORVA_RELAY_PATH, "--device", relay.head.SlavePath(),
                                     "--listen", relay.listen, "--port", "0", "--callback-port",
                                     std::to_string(panel.Port()), "--allow", "127.0.0.1"},
            korva::testing::ChildProcess::Errors::kWithOutput);
        std::string said;
        ASSERT_TRUE(relay.process->ReadLine(said));
        std::smatch match;
        ASSERT_TRUE(std::regex_match(said, match, serving)) << said;
        EXPECT_EQ(match[1], relay.listen);
        const auto port = static_cast<std::uint16_t>(std::stoi(match[2]));
        ASSERT_NE(port, 0) << "the port the system handed out";

        rpc::RelayArguments args;
        args.address = {127, 0, 0, 1};
        args.number = 1000;
        args.name = "Zorb";
        const rpc::CallOutcome attached =
            rpc::CallProcedure({relay.reach, port, "127.0.0.1", 2000, 5000}, rpc::kRelayInterface,
                               rpc::op::kRelayAttach, rpc::EncodeRelayAttach(args));
        ASSERT_TRUE(attached.ok) << attached.error;
        ASSERT_TRUE(relay.process->ReadLine(said));
        const std::string callingBack = "calling back 127.0.0.1:" + std::to_string(panel.Port()) +
                                        (relay.listen == "0.0.0.0" ? "" : " from " + relay.listen);
        EXPECT_TRUE(korva::testing::EndsWith(said, callingBack)) << said;
    }

    for (const Relay& relay : relays) relay.head.Say(relay.line);
    const bool heard = WaitUntil([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return callerOf.size() >= std::size(relays);
    });
    std::map<std::string, std::string> expected;
    for (const Relay& relay : relays) expected[relay.line + "\r"] = relay.from;
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_TRUE(heard);
        EXPECT_EQ(callerOf, expected);
    }
    for (Relay& relay : relays) EXPECT_EQ(relay.process->Stop(SIGTERM), 0) << relay.listen;
}

}  // namespace
}  // namespace korva::relay
