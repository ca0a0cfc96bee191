/*
 * Drives each of the soak's hostile loads against a running relay through the AttackTarget it was
 * given: the relay and callback ports, the panel and the head, and two callbacks that read the
 * relay's resident memory and count its log lines. LockOut hands connection holding to HostileHost
 * for a set time. The other runs speak to the relay directly through the file-local Association,
 * which owns one connected socket and one PduFramer, so replies are read PDU by PDU in order. Each
 * run fills an AttackResult with one line of figures and sets held from its own pass condition.
 */
#include "bench/relay-attack/RelayAttacks.h"

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "remote/RpcStubs.h"
#include "remote/SocketIo.h"
#include "tests/remote/HostileHost.h"
#include "tests/remote/RpcTestBytes.h"

namespace korva::bench {

namespace {

using Clock = std::chrono::steady_clock;
using korva::testing::ConnectFrom;

// Truncates to whole milliseconds for the printed figures; for example, 1234.9 ms gives 1234.
long Milliseconds(Clock::duration d) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

// One association of our own making, PDU by PDU.
class Association {
public:
    // ConnectFrom's descriptor is kept as given. A negative one makes Put and Next fail at once,
    // so a failed connect shows up only as an unanswered step.
    Association(const std::string& from, std::uint16_t port) : fd_(ConnectFrom(from, port)) {}
    ~Association() {
        if (fd_ >= 0) ::close(fd_);
    }
    // Succeeds only when one send takes the whole PDU, so a short write counts as failure.
    // MSG_NOSIGNAL keeps a peer that has closed from raising SIGPIPE here.
    bool Put(const rpc::Bytes& pdu) {
        return fd_ >= 0 && ::send(fd_, pdu.data(), pdu.size(), MSG_NOSIGNAL) ==
                               static_cast<ssize_t>(pdu.size());
    }
    // Each call waits at most five seconds from now for one whole PDU. The reason text is dropped,
    // so callers see only true or false.
    bool Next(rpc::Bytes& pdu) {
        std::string reason;
        return fd_ >= 0 &&
               rpc::ReceivePdu(fd_, framer_, pdu, Clock::now() + std::chrono::seconds(5), reason);
    }

private:
    int fd_;
    // The same framer is passed to every ReceivePdu call on this socket, so the replies of one
    // association must all be read through this object.
    rpc::PduFramer framer_;
};

}  // namespace

// Two HostileHost objects hold connections from `from` on the relay port and on the callback port,
// with the same settings. The figures give how many each opened and how many the server closed.
// held keeps its default of true, so this run never misses its own goal; main judges it by the
// panel's polls alone.
AttackResult RelayAttacks::LockOut(const std::string& from, bool bind, int seconds) {
    // Keep-alives every two seconds, as the attack was seen; closed connections opened again
    // after a tenth of a second.
    korva::testing::HostileHost relay(
        {from, target_.relayPort, 16, bind, rpc::kRelayInterface, 2000, 100});
    korva::testing::HostileHost callback(
        {from, target_.callbackPort, 16, bind, rpc::kCallbackInterface, 2000, 100});
    // The whole phase passes here while the hosts work, which is why main marks this attack as
    // lasting and does not wait after it.
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    AttackResult result;
    result.figures.push_back(
        "connections from " + from + ": relay " + std::to_string(relay.Opened()) + " opened, " +
        std::to_string(relay.Closed()) + " closed by it; panel's callback server " +
        std::to_string(callback.Opened()) + " opened, " + std::to_string(callback.Closed()) +
        " closed by it");
    return result;
}

AttackResult RelayAttacks::AlterContextFlood() {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const long before = target_.relayRssKiB();
    long peak = before;
    // Atomic because the four threads of a round add to these at once.
    std::atomic<int> accepted{0};
    std::atomic<int> answered{0};
    // Two rounds of four at once: a host holds four connections, and a fifth would close the
    // first before its flood was done.
    for (int round = 0; round < 2; ++round) {
        std::vector<std::thread> floods;
        for (int i = 0; i < 4; ++i) {
            floods.emplace_back([&] {
                Association association("127.0.0.3", target_.relayPort);
                rpc::Bytes reply;
                if (!association.Put(rpc::BuildBind(1, rpc::kRelayInterface)) ||
                    !association.Next(reply))
                    return;
                ++accepted;  // the bind's own context
                // first runs 1, 256, 511, … The last batch starts at 65281 (1 + 256 × 255) and
                // holds min(255, 255) = 255 contexts, ending at 65535, so 257 batches propose
                // 65,535 contexts.
                for (std::uint32_t first = 1; first < 65536; first += 255) {
                    const auto count =
                        static_cast<std::uint8_t>(std::min<std::uint32_t>(255, 65536 - first));
                    if (!association.Put(korva::testing::ContextsOf(
                            rpc::PacketType::kAlterContext, rpc::kRelayInterface,
                            static_cast<std::uint16_t>(first), count)) ||
                        !association.Next(reply))
                        return;
                    // The alter_context reply is read with the bind-ack parser. A failure to send,
                    // receive or parse abandons this association before it counts as answered.
                    rpc::BindAckBody ack;
                    if (!rpc::ParseBindAck(reply.data(), reply.size(), ack)) return;
                    for (const rpc::ContextResult& r : ack.results)
                        accepted += r.result == rpc::result::kAcceptance;
                }
                // Reached only when every batch got a reply that parsed.
                ++answered;
            });
        }
        // All four must finish before the next round connects. RSS is sampled only between rounds,
        // so peak is the larger of two samples and the start.
        for (std::thread& flood : floods) flood.join();
        peak = std::max(peak, target_.relayRssKiB());
    }
    // The connections end and their threads are reaped within a second.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const long after = target_.relayRssKiB();
    AttackResult result;
    result.figures.push_back(
        "alter_context flood: 8 x 65,535 contexts proposed, " + std::to_string(answered) +
        " floods answered to the end, " + std::to_string(accepted) +
        " contexts accepted in all; relay RSS " + std::to_string(before) + " KiB before, " +
        std::to_string(peak) + " KiB at most, " + std::to_string(after) +
        " KiB after the connections closed (" + std::to_string(after - before) + " KiB)");
    // Compares with the totals across both rounds.
    result.held = answered == 8 && accepted == 8 * 4 && after - before <= 2048;
    return result;
}

AttackResult RelayAttacks::RefusalFlood() {
    const std::size_t before = target_.relayLogLines();
    const auto start = Clock::now();
    int refused = 0;
    {
        Association association("127.0.0.3", target_.relayPort);
        rpc::Bytes reply;
        // The bind and its reply are not checked. If they fail, it shows only as refused falling
        // short of 3000.
        association.Put(rpc::BuildBind(1, rpc::kRelayInterface));
        association.Next(reply);
        rpc::RelayArguments args;
        args.address = {127, 0, 0, 3};
        args.text = "!RUN\r";
        const rpc::Bytes stub = rpc::EncodeRelaySend(args);
        for (std::uint32_t batch = 0; batch < 30; ++batch) {
            for (std::uint32_t i = 0; i < 100; ++i)
                association.Put(
                    rpc::BuildRequest(2 + batch * 100 + i, 0, rpc::op::kRelaySend, stub)[0]);
            // Stops reading this batch at the first reply that does not come within Next's five
            // seconds.
            for (int i = 0; i < 100 && association.Next(reply); ++i) {
                std::uint32_t status = 0;
                refused += rpc::ParseFault(reply.data(), reply.size(), status) &&
                           status == rpc::status::kAccessDenied;
            }
        }
    }
    // Covers the bind and all 3000 calls. allMs below also covers the connections.
    const long callsMs = Milliseconds(Clock::now() - start);
    // The association's scope has ended, so its socket is closed before these connections start.
    for (int i = 0; i < 3000; ++i) {
        const int fd = ConnectFrom("127.0.0.2", target_.relayPort);
        if (fd >= 0) ::close(fd);
    }
    const long allMs = Milliseconds(Clock::now() - start);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const std::size_t lines = target_.relayLogLines() - before;
    AttackResult result;
    result.figures.push_back(
        "refusal flood: " + std::to_string(refused) + " calls refused in " +
        std::to_string(callsMs) + " ms, then 3000 connections from a host not allowed (" +
        std::to_string(allMs) + " ms in all): " + std::to_string(lines) + " log lines");
    result.held = refused == 3000 && lines <= 50;
    return result;
}

// Makes thirty fresh associations. Each overwrites the first two bytes of an otherwise normal bind
// with call id 0x2a using one of three version pairs in turn, so each pair is tried ten times. A
// try counts as right only when the reply's hex text equals the fixed expected reply exactly. A
// failed connect, send or read counts as tried but not right.
AttackResult RelayAttacks::OtherVersionBinds() {
    int right = 0;
    int tried = 0;
    for (int i = 0; i < 30; ++i) {
        const std::uint8_t versions[3][2] = {{5, 2}, {6, 0}, {4, 0}};
        Association association("127.0.0.3", target_.relayPort);
        rpc::Bytes bind = rpc::BuildBind(0x2a, rpc::kRelayInterface);
        bind[0] = versions[i % 3][0];
        bind[1] = versions[i % 3][1];
        rpc::Bytes reply;
        ++tried;
        if (association.Put(bind) && association.Next(reply) &&
            korva::testing::HexOf(reply) ==
                "05 00 0d 03 10 00 00 00 18 00 00 00 2a 00 00 00 04 00 01 05 00 00 00 00")
            ++right;
    }
    AttackResult result;
    result.figures.push_back("binds of versions 5.2, 6.0 and 4.0: " + std::to_string(right) +
                             " of " + std::to_string(tried) +
                             " answered with bind_nak reason 4, version 5.0");
    result.held = right == tried;
    return result;
}

// Makes two checks on the panel's own RelaySend path. A 20000-byte text must come back with fault
// 0x000006C6 in its error text; otherwise the raw error is printed. Then the head sends XOFF. A
// 1024-byte text goes out on one thread and, 200 ms later, a five-byte ?LEV on another. After a
// further second, XON is sent. held needs the refusal, both later sends to succeed, and every gap
// between TICK arrivals since start to be under 600 ms.
AttackResult RelayAttacks::LongTexts() {
    SoakPanel& panel = *target_.panel;
    AttackResult result;
    auto start = Clock::now();
    const rpc::CallOutcome overlong = panel.Send(std::string(20000, 'A'));
    const long overlongMs = Milliseconds(Clock::now() - start);
    const bool refused = overlong.error.find("fault 0x000006C6") != std::string::npos;

    // The head holds the line up for 1.2 s while the longest text is written; a short text
    // comes 0.2 s after it.
    target_.head->HoldWrites(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    start = Clock::now();
    rpc::CallOutcome longOutcome;
    rpc::CallOutcome shortOutcome;
    // Written by the follower thread and read only after it is joined.
    Clock::time_point shortAsked;
    Clock::time_point shortDone;
    std::thread writer([&] { longOutcome = panel.Send(std::string(1024, 'T')); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::thread follower([&] {
        shortAsked = Clock::now();
        shortOutcome = panel.Send("?LEV\r");
        shortDone = Clock::now();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    // Measured while writes are still held, from start to now, so the open stretch since the last
    // TICK counts too.
    const long silence = Milliseconds(panel.LongestTickGap(start));
    // XON goes out before the joins so that the held long text, and the short one behind it, can
    // complete.
    target_.head->HoldWrites(false);
    writer.join();
    follower.join();
    result.figures.push_back(
        "long texts: 20 kB refused in " + std::to_string(overlongMs) + " ms (" +
        (refused ? "fault 0x000006C6 invalid bound" : overlong.error) +
        "); 1 kB held up 1.2 s by the head: the head's longest silence at the panel meanwhile " +
        std::to_string(silence) + " ms, a 5-byte text behind it answered after " +
        std::to_string(Milliseconds(shortDone - shortAsked)) + " ms");
    result.held = refused && longOutcome.ok && shortOutcome.ok && silence < 600;
    return result;
}

}  // namespace korva::bench
