// Interoperability with an implementation of DCE/RPC that is not ours: impacket (Debian's
// python3-impacket) serves the relay interface our remote link calls, calls our callback
// server, and drives korva-relay to the simulated head, reading its bind_nak and its refusal
// of contexts beyond the cap; tshark's DCERPC dissector reads a capture of that traffic
// without finding a malformed packet.

#include <gtest/gtest.h>

#include <regex>

#include "remote/RemoteLink.h"
#include "tests/remote/ChildProcess.h"
#include "tests/remote/SocketTestSupport.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/SimulatedHead.h"

namespace korva {
namespace {

using testing::ChildProcess;

const std::string kPython = "/usr/bin/python3";  // Debian's, where python3-impacket lives
const std::string kScript = std::string(KORVA_REMOTE_TEST_DIR) + "/impacket_peer.py";

// Runs the interpreter with just an import; a nonzero shell status, whether from a missing
// interpreter or a missing module, makes the fixture below skip every test.
bool HaveImpacket() {
    return std::system((kPython + " -c 'import impacket' >/dev/null 2>&1").c_str()) == 0;
}

// Looks tshark up on PATH with the shell's command -v, the same lookup the /usr/bin/env launches
// below rely on.
bool HaveTshark() {
    return std::system("command -v tshark >/dev/null 2>&1") == 0;
}

// Turns pairs of hex digits into characters, e.g. "410d" gives "A\r"; a trailing odd digit is
// dropped because the loop needs i + 1 < size, and a pair that is not hex makes std::stoi throw.
std::string Unhex(const std::string& hex) {
    std::string text;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        text += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return text;
}

// Drains only what the link already holds: it stops at the first Read that returns zero or less,
// so it never waits for more text to arrive.
std::string ReadAll(CRemoteLink& link) {
    std::string all;
    char buffer[256];
    long n = 0;
    while ((n = link.Read(buffer, sizeof buffer)) > 0)
        all.append(buffer, static_cast<std::size_t>(n));
    return all;
}

// Our link calls impacket's relay; impacket calls our link back. The ports it used.
struct LinkRun {
    std::uint16_t relayPort = 0;
    std::uint16_t callbackPort = 0;
};

// Starts impacket's relay and takes its port from the first line, opens our link against it with
// the callback on a system-chosen port, writes one line, has impacket call that callback twice,
// closes, then checks the relay's three logged calls. A port the steps never reached stays 0.
LinkRun RunLinkAgainstImpacket() {
    LinkRun run;
    ChildProcess relay({kPython, kScript, "serve-relay"});
    std::string line;
    EXPECT_TRUE(relay.ReadLine(line)) << "impacket relay did not start";
    // rfind at position 0 is a prefix test; "port 40123" yields 40123 through substr(5).
    if (line.rfind("port ", 0) != 0) return run;
    run.relayPort = static_cast<std::uint16_t>(std::stoi(line.substr(5)));

    CRemoteLink::Settings settings;
    settings.relayPort = run.relayPort;
    settings.callbackPort = 0;
    settings.callbackAddress = "127.0.0.1";
    CRemoteLink link(settings);
    link.SetAddresses("127.0.0.1", "10.0.0.7");
    link.Open("Remote");
    EXPECT_EQ(link.Write("?STAT\r", 6), 6);
    // Waits for the link's pending work, so the callback checks and the port read below see its
    // settled state.
    EXPECT_TRUE(link.WaitIdle(10000));
    EXPECT_TRUE(link.CallbackServing());
    run.callbackPort = link.CallbackPort();

    // The doubled backslash hands the script a literal backslash-r; the expected link text below
    // shows each arrives as a carriage return.
    ChildProcess caller({kPython, kScript, "call-callback", std::to_string(run.callbackPort),
                         "?STAT ACK\\r", "STAT 4 0 0\\r"});
    // One "ok" per text; RestOfOutput keeps reading until the script's output ends.
    EXPECT_EQ(caller.RestOfOutput(), (std::vector<std::string>{"ok", "ok"}));
    EXPECT_EQ(ReadAll(link), "?STAT ACK\rSTAT 4 0 0\r");
    link.Close();
    EXPECT_TRUE(link.WaitIdle(10000));

    std::vector<std::string> calls;
    // At most three lines, each with the default 10 s limit, so a relay that logged fewer leaves
    // the list short and the comparison fails instead of hanging.
    for (int i = 0; i < 3 && relay.ReadLine(line); ++i) calls.push_back(line);
    EXPECT_EQ(calls, (std::vector<std::string>{"attach 10,0,0,7 1000 Zorb",
                                               "send 10,0,0,7 1000 Zorb 3f535441540d",
                                               "detach 10,0,0,7 1000 Zorb"}));
    return run;
}

// impacket attaches to korva-relay, which talks to the simulated head and calls impacket back.
// The relay's port goes to `relayPort`.
void RunImpacketAgainstRelay(const std::string& dir, std::uint16_t& relayPort) {
    testing::SimulatedHead head(dir);
    ASSERT_TRUE(head.Started());
    // The script gets korva-relay's path and the head's link and prints one line per step;
    // lines[0] carries the port the relay serves on.
    ChildProcess driver({kPython, kScript, "drive-relay", KORVA_RELAY_PATH, head.Link()});
    const std::vector<std::string> lines = driver.RestOfOutput();
    ASSERT_GE(lines.size(), 6u);
    const std::string serving = "relay korva-relay: serving on 127.0.0.1:";
    ASSERT_EQ(lines[0].rfind(serving, 0), 0u) << lines[0];
    relayPort = static_cast<std::uint16_t>(std::stoi(lines[0].substr(serving.size())));
    EXPECT_EQ(lines[1], "send before attach fault 0x00000005");
    EXPECT_EQ(lines[2], "attach elsewhere fault 0x00000005");
    EXPECT_EQ(lines[3], "attach ok");
    EXPECT_EQ(lines[4], "send ok");
    // With at least nine lines, the last three (indices 6 to 8 at the minimum) never overlap the
    // five checked at the front.
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[lines.size() - 3], "detach ok");
    // Read by impacket: the bind_nak of another protocol version (reason 4, protocol version
    // not supported; we speak 5.0), and a bind of more contexts than an association holds.
    EXPECT_EQ(lines[lines.size() - 2], "bind 5.2 bind_nak call 7 reason 4 versions 5.0");
    EXPECT_EQ(lines.back(), "bind of 8 contexts bind_ack 0/0 0/0 0/0 0/0 2/3 2/3 2/3 2/3");
    std::vector<std::string> texts;
    // A line starting "callback " carries hex after the 9-character prefix, and each one decodes
    // to one text.
    for (const std::string& l : lines)
        if (l.rfind("callback ", 0) == 0) texts.push_back(Unhex(l.substr(9)));
    ASSERT_FALSE(texts.empty());
    // find returns the first carriage return, so requiring it at size - 1 allows exactly one, and
    // only at the end.
    for (const std::string& text : texts) {
        EXPECT_EQ(text.back(), '\r') << "one line per call, with its carriage return";
        EXPECT_EQ(text.find('\r'), text.size() - 1);
    }
    EXPECT_EQ(texts.front().rfind("?STAT ", 0), 0u) << texts.front();
    EXPECT_GE(head.FindReceived("?STAT"), 0) << "the text reached the head as it stands";
}

// SetUp skips rather than fails every test on a machine where impacket cannot be imported.
class Impacket : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveImpacket())
            GTEST_SKIP() << "python3-impacket is not installed (scripts/bootstrap installs it)";
    }
};

TEST_F(Impacket, ServesTheRelayOurLinkCallsAndCallsOurCallbackServer) {
    RunLinkAgainstImpacket();
}

TEST_F(Impacket, DrivesKorvaRelayToTheSimulatedHead) {
    const testing::ScratchDir dir("korva-remote");
    std::uint16_t relayPort = 0;
    RunImpacketAgainstRelay(dir.Path(), relayPort);
}

// Runs both scenarios under one capture of the loopback interface, then reads the file back
// through tshark display filters.
TEST_F(Impacket, TsharkDecodesTheTrafficWithoutMalformedPackets) {
    if (!HaveTshark()) GTEST_SKIP() << "tshark is not installed (scripts/bootstrap installs it)";
    const testing::ScratchDir dir("korva-remote");
    const std::string capture = dir.Path() + "/remote.pcapng";
    LinkRun run;
    std::uint16_t relayPort = 0;
    {
        // kWithOutput merges tshark's standard error into what ReadLine sees, which is where the
        // "Capturing on" line is looked for.
        ChildProcess tshark({"/usr/bin/env", "tshark", "-i", "lo", "-f", "tcp", "-w", capture},
                            ChildProcess::Errors::kWithOutput);
        std::string line;
        bool capturing = false;
        // No traffic starts until tshark reports that it is capturing, or the first packets could
        // be missed.
        while (!capturing && tshark.ReadLine(line, 20000))
            capturing = line.find("Capturing on") != std::string::npos;
        ASSERT_TRUE(capturing) << "tshark did not start capturing: " << line;
        run = RunLinkAgainstImpacket();
        RunImpacketAgainstRelay(dir.Path(), relayPort);
        // The capture reaches the file in batches. A connection of our own, made last, marks
        // the end: once its packets are in the file, so is everything captured before them.
        testing::SilentPeer marker(1, true);
        { testing::RawConnection knock(marker.Port()); }
        const std::string markerFilter = "tcp.port==" + std::to_string(marker.Port());
        // Each try runs a fresh tshark over the file, filtered to the marker's port; any frame
        // number printed means the marker, and so everything captured before it, is in the file.
        EXPECT_TRUE(testing::WaitUntil(
            [&] {
                ChildProcess reader({"/usr/bin/env", "tshark", "-r", capture, "-Y", markerFilter,
                                     "-T", "fields", "-e", "frame.number"});
                return !reader.RestOfOutput().empty();
            },
            30000))
            << "the marking connection never reached the capture file";
        // SIGTERM lets tshark finish the file; Stop returns 0 only for a clean exit within 10 s,
        // and the scope's end then kills nothing left running.
        EXPECT_EQ(tshark.Stop(SIGTERM), 0) << "tshark wrote its capture and ended";
    }
    // A zero relay port means RunLinkAgainstImpacket stopped early, and the filters below would
    // match nothing meaningful.
    ASSERT_NE(run.relayPort, 0);
    const std::string ports = "tcp.port==" + std::to_string(run.relayPort) +
                              " || tcp.port==" + std::to_string(run.callbackPort);
    // Builds one tshark read: each port decoded as dcerpc with -d, the display filter confined to
    // those ports, fields split by ";". For ports {5000} and fields "a,b": -Y "(tcp.port==5000) &&
    // filter" -e a -e b.
    auto readOn = [&](const std::vector<std::uint16_t>& on, const std::string& filter,
                      const std::string& fields) {
        std::vector<std::string> args{"/usr/bin/env", "tshark", "-r", capture};
        std::string portFilter;
        for (const std::uint16_t port : on) {
            args.insert(args.end(), {"-d", "tcp.port==" + std::to_string(port) + ",dcerpc"});
            portFilter +=
                (portFilter.empty() ? "" : " || ") + ("tcp.port==" + std::to_string(port));
        }
        args.insert(args.end(), {"-Y", "(" + portFilter + ") && " + filter, "-T", "fields", "-E",
                                 "separator=;"});
        // Several fields, named separated by commas, come out separated by ";".
        std::string rest = fields.empty() ? "frame.number" : fields;
        // Adds -e for the part before each comma and erases through that comma; the part after the
        // last comma is added after the loop.
        for (std::size_t comma; (comma = rest.find(',')) != std::string::npos;
             rest.erase(0, comma + 1))
            args.insert(args.end(), {"-e", rest.substr(0, comma)});
        args.insert(args.end(), {"-e", rest});
        ChildProcess reader(args);
        return reader.RestOfOutput();
    };
    auto read = [&](const std::string& filter, const std::string& fields) {
        return readOn({run.relayPort, run.callbackPort}, filter, fields);
    };
    EXPECT_EQ(read("_ws.malformed", ""), std::vector<std::string>{});
    EXPECT_EQ(read("_ws.expert.severity >= 6291456", ""), std::vector<std::string>{})
        << "no dissector warnings";
    // bind (11), bind_ack (12) accepting, requests (0) of each procedure, responses (2).
    const std::vector<std::string> types = read("dcerpc", "dcerpc.pkt_type");
    auto count = [&](const std::string& value) {
        return std::count(types.begin(), types.end(), value);
    };
    // Exact string counts, one line per frame carrying its pkt_type.
    EXPECT_EQ(count("11"), 4) << "attach, send, detach and the one callback association";
    EXPECT_EQ(count("12"), 4);
    EXPECT_EQ(count("0"), 5) << "three relay calls and two callbacks";
    EXPECT_EQ(count("2"), 5);
    EXPECT_EQ(read("dcerpc.cn_ack_result != 0", ""), std::vector<std::string>{});
    // Request opnums in the order the frames were captured.
    EXPECT_EQ(read("dcerpc.pkt_type == 0", "dcerpc.opnum"),
              (std::vector<std::string>{"0", "2", "0", "0", "1"}));

    // korva-relay's own packets, its bind_nak and its refusal of contexts beyond the cap
    // among them, decode as cleanly.
    ASSERT_NE(relayPort, 0);
    // Only korva-relay's port, so the link run's traffic is kept out of these checks.
    auto relayRead = [&](const std::string& filter, const std::string& fields) {
        return readOn({relayPort}, filter, fields);
    };
    EXPECT_EQ(relayRead("_ws.malformed", ""), std::vector<std::string>{});
    EXPECT_EQ(relayRead("_ws.expert.severity >= 6291456", "dcerpc.pkt_type"),
              std::vector<std::string>{"13"})
        << "the only warning is the one every bind_nak gets: bind not acknowledged";
    // A single bind_nak, its four fields joined by ";" in the order named.
    EXPECT_EQ(relayRead("dcerpc.pkt_type == 13",
                        "dcerpc.cn_reject_reason,dcerpc.cn_num_protocols,"
                        "dcerpc.cn_protocol_ver_major,dcerpc.cn_protocol_ver_minor"),
              std::vector<std::string>{"4;1;5;0"});
    // One frame matches; tshark prints that bind_ack's per-context results as one comma-joined
    // field, eight values for eight contexts.
    const std::vector<std::string> limited =
        relayRead("dcerpc.cn_ack_reason == 3", "dcerpc.cn_ack_result");
    ASSERT_EQ(limited.size(), 1u) << "one bind_ack refusing contexts";
    EXPECT_EQ(limited[0], "0,0,0,0,2,2,2,2") << "provider rejection of the four beyond the cap";
}

}  // namespace
}  // namespace korva
