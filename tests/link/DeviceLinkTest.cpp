/*
 * Tests of CDeviceLink driven through a pseudo-terminal pair, a fake remote transport, or bytes
 * fed straight into ParseInput, with a virtual clock moved by testing::Step so that time is
 * counted in ticks. A fixture connects the link to the pty's slave end and records the link's log,
 * so tests can check both what reached the wire and which log lines appeared. Outgoing lines pass
 * through the send queue one at a time, with the link waiting for an acknowledgement where the
 * entry asks for one and re-sending until it comes. Incoming bytes are cut into lines at carriage
 * returns, queued for the owner and watched for silence and refusals, which the link reports
 * through TakeConnectionLost.
 */
#include "link/DeviceLink.h"

#include <gtest/gtest.h>

#include <vector>

#include "link/LogSink.h"
#include "tests/support/LinkDrain.h"
#include "tests/support/PtyPair.h"
#include "tests/support/VirtualClock.h"

namespace korva {
namespace {

using testing::PtyPair;

// Keeps every log text in order so tests can compare exact sequences or count lines by their
// prefix.
class RecordingLog : public CLogSink {
public:
    void Append(const std::string& text) override { lines.push_back(text); }
    int Count(const std::string& prefix) const {
        int n = 0;
        // compare(0, size, prefix) is 0 only when the line starts with the prefix; the bool adds
        // as 0 or 1, and a line shorter than the prefix never matches.
        for (const auto& line : lines) n += line.compare(0, prefix.size(), prefix) == 0;
        return n;
    }
    std::vector<std::string> lines;
};

// The remote line: records what the link writes and how often it opens and closes it.
class FakeRemote : public Transport {
public:
    // Every attempt counts in begins whether or not it is accepted; the line is open afterwards
    // only when accept is set.
    bool Open(const std::string&) override {
        ++begins;
        open = accept;
        return accept;
    }
    // stops counts only closes of an open line, so closing twice or after a refused Open adds
    // nothing.
    bool Close() override {
        if (open) ++stops;
        open = false;
        return true;
    }
    bool IsOpen() const override { return open; }
    // Nothing is ever read from this line; relayed text reaches the link only through ParseInput
    // in these tests.
    long Read(char*, long) override { return 0; }
    // Every write is recorded even when it fails; with failNextSends at 1 the first write reports
    // 0 bytes and drops the counter to 0, and later writes, taking it below zero, report the full
    // count.
    long Write(const char* buffer, long count) override {
        sent.emplace_back(buffer, static_cast<std::size_t>(count));
        return failNextSends-- > 0 ? 0 : count;
    }
    const std::string& LastError() const override { return error; }

    bool accept = true;
    bool open = false;
    int failNextSends = 0;
    int begins = 0;
    int stops = 0;
    std::vector<std::string> sent;
    std::string error = "remote connection cancelled";
};

// Takes every waiting line; returns whether the link gave up on the head since the last call.
int DrainConnectionErrors(CDeviceLink& link, std::vector<std::string>* others = nullptr) {
    // Draining empties the receive queue on each check; lines are kept only when others is given,
    // and the result is always 0 or 1.
    for (const std::string& line : testing::DrainReceived(link))
        if (others != nullptr) others->push_back(line);
    return link.TakeConnectionLost() ? 1 : 0;
}

int Feed(CDeviceLink& link, const std::string& bytes) {
    return link.ParseInput(bytes.data(), static_cast<int>(bytes.size()));
}

// The framed form is the command, a space and one checksum character; an empty command stays empty
// with no separator, and a command byte above 127 is framed like any other.
TEST(LinkFraming, ChecksumCharacterNeverEndsTheLine) {
    const struct {
        std::string command;
        std::string framed;
    } cases[] = {
        {"?STAT", "?STAT ^"},
        {"!LEV 60", "!LEV 60 I"},
        {"?VER RV1.1 MLV1.0", "?VER RV1.1 MLV1.0 \xAB"},  // sum wraps; a byte above 127
        {"\xB0", "\xB0 -"},
        {"!GAIN 18", "!GAIN 18 \x0E"},  // would be a carriage return
        {"!GAIN 90", "!GAIN 90 \x0E"},
        {"", ""},
    };
    for (const auto& c : cases) {
        // WithChecksum is called without a link object, so framing is checked with no port open.
        EXPECT_EQ(CDeviceLink::WithChecksum(c.command), c.framed) << c.command;
    }
}

// Every test on this fixture starts with the link connected to the slave end of a fresh pty,
// logging into a recorder and timed by a virtual clock.
class LinkOnPty : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.Ok());
        link.SetLogSink(&log);
        // The log sink is set before connecting so nothing logged from the open onward is missed;
        // a failing open prints the link's own reason.
        ASSERT_TRUE(link.Connect(pty.SlavePath())) << link.LastOpenError();
    }

    // The head answers and the link takes the answer on its next tick.
    void Answer(const std::string& bytes) {
        ASSERT_TRUE(pty.Deliver(bytes));
        // Bytes written to the pty reach the link only when a tick lets it read them.
        Tick();
    }

    // Ticks `count` times and lists after which of them (1-based) a line went out.
    std::vector<int> TickAndListSends(int count) {
        std::vector<int> ticks;
        for (int i = 1; i <= count; ++i) {
            // Only lines beginning with "Sending:" count, so a "RestSending:" line after a failed
            // write is not listed as a send.
            const int before = log.Count("Sending:");
            Tick();
            if (log.Count("Sending:") > before) ticks.push_back(i);
        }
        return ticks;
    }

    void Tick() { testing::Step(link, clock); }

    PtyPair pty;
    RecordingLog log;
    testing::VirtualClock clock;
    // Members are built in declaration order, so clock already exists when the link takes
    // clock.Fn(); moving link above clock would hand it a function from an unbuilt object.
    CDeviceLink link{clock.Fn()};
};

TEST_F(LinkOnPty, LineSettingsAreAppliedAfterOpen) {
    // Read from the slave side after Connect: 9600 baud both ways, 8 data bits, one stop bit, no
    // parity, no RTS/CTS flow control and no input parity check.
    const termios t = pty.SlaveSettings();
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
    EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B9600));
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (CSTOPB | CRTSCTS | PARENB), 0u);
    EXPECT_EQ(t.c_iflag & INPCK, 0u);
    EXPECT_EQ(link.PortName(), pty.SlavePath());
}

TEST_F(LinkOnPty, ConnectWhileOpenKeepsTheLineAsItIs) {
    link.QueueSend({"?STAT", "?STAT", false, ""});
    // Connect on an open link reports success without touching the new name; the queued line
    // survives and goes out on the next tick.
    EXPECT_TRUE(link.Connect("/dev/korva-no-such-device"));
    EXPECT_EQ(link.PortName(), pty.SlavePath());
    EXPECT_EQ(link.SendQueue().Count(), 1);
    Tick();
    EXPECT_EQ(pty.Received(), "?STAT\r");
}

TEST_F(LinkOnPty, LinesGoOnTheWirePlainOrWithChecksum) {
    link.QueueSend({"?STAT", "?STAT", false, ""});
    Tick();
    EXPECT_EQ(pty.Received(), "?STAT\r");

    // At most one new line every 100 ms.
    link.SetChecksumMode(true);
    link.QueueSend({"?STAT", "?STAT", false, ""});
    Tick();
    // This tick comes right after the previous line went out, so nothing new is written yet.
    EXPECT_EQ(pty.Received(100), "");
    Tick();
    EXPECT_EQ(pty.Received(), "?STAT ^\r");
    // LastSent holds the framed text without its carriage return.
    EXPECT_EQ(link.LastSent(), "?STAT ^");

    link.QueueSend({"!GAIN 18", "!GAIN", false, ""});
    Tick();
    // Two ticks again: one to let the spacing pass, one to write the line.
    Tick();
    EXPECT_EQ(pty.Received(), "!GAIN 18 \x0E\r");
}

// Entries sharing the same second field replace each other, so the queue holds the newer !LEV text
// where the older one stood, ahead of ?STAT.
TEST_F(LinkOnPty, OneCommandAtATimeAndNewerCommandsReplaceQueuedOnes) {
    link.QueueSend({"!LEV 10", "!LEV", true, "!LEV"});
    link.QueueSend({"?STAT", "?STAT", false, ""});
    link.QueueSend({"!LEV 20", "!LEV", true, "!LEV"});  // replaces "!LEV 10" in place
    Tick();
    EXPECT_EQ(pty.Received(), "!LEV 20\r");
    Tick();
    Tick();
    EXPECT_EQ(pty.Received(100), "") << "nothing else goes out while the head owes an ACK";
    // Answer ticks once, and on that tick the ACK ends the wait and the next queued line, ?STAT,
    // is written.
    Answer("!LEV 20 ACK\r");
    EXPECT_FALSE(link.WaitingForAcknowledge());
    EXPECT_EQ(pty.Received(), "?STAT\r");
    EXPECT_FALSE(link.WaitingForAcknowledge()) << "a command without ACK is not waited for";
    EXPECT_TRUE(link.SendQueue().Empty());
}

TEST_F(LinkOnPty, UnacknowledgedLineIsResentAsItWasSent) {
    link.SetChecksumMode(true);
    link.QueueSend({"!LEV 60", "!LEV", true, "!LEV 60"});
    // The line goes out at tick 1 and is re-sent mostly every 10 ticks, with longer gaps where 61
    // and 121 are missing; it is re-sent 13 times in all without any ACK.
    const std::vector<int> expected = {1, 11, 21, 31, 41, 51, 71, 81, 91, 101, 111, 131, 141};
    EXPECT_EQ(TickAndListSends(141), expected);
    std::string wire;
    // Each re-send is byte for byte the first framed line, checksum included.
    for (size_t i = 0; i < expected.size(); ++i) wire += "!LEV 60 I\r";
    EXPECT_EQ(pty.Received(), wire);
    EXPECT_TRUE(link.WaitingForAcknowledge());
}

TEST_F(LinkOnPty, AcknowledgementMustNameTheCommandUntilItIsResent) {
    link.QueueSend({"!LEV 60", "!LEV", true, "!LEV 60"});
    Tick();
    // An ACK for some other command does not answer this one.
    Answer("?BL ACK\r");
    // The unmatching ACK is not consumed by the wait; it stays in the receive queue for the owner.
    EXPECT_EQ(link.ReceiveQueue().Count(), 1);
    EXPECT_TRUE(link.WaitingForAcknowledge());
    Answer("!LEV 60 ACK\r");
    EXPECT_FALSE(link.WaitingForAcknowledge());
    // The countdown stands at 5 after a matching acknowledgement.
    EXPECT_EQ(link.ErrorCountdown(), 5);

    // After a re-send the key is gone: any ACK, whatever it names, ends the wait.
    link.QueueSend({"!LEV 70", "!LEV", true, "!LEV 70"});
    // Sent at tick 1 and re-sent at tick 11; from that re-send on the ACK need not name the
    // command.
    EXPECT_EQ(TickAndListSends(11), (std::vector<int>{1, 11}));
    Answer("?BL ACK\r");
    EXPECT_FALSE(link.WaitingForAcknowledge());
    // No line goes out in the next 20 ticks, so the wait really ended and nothing is left to
    // re-send.
    EXPECT_EQ(TickAndListSends(20), std::vector<int>{});
}

// Each case feeds ERR replies to the awaited command and notes after which refusal the link
// reports a lost connection: 60 before any ACK, 5 after one, and never for !CHK+.
TEST(LinkRefusals, CountTowardsAConnectionErrorExceptForChecksumNegotiation) {
    const struct {
        const char* name;
        bool acknowledgedBefore;
        std::string command;
        int refusalsUntilError;  // 0: the first refusal ends the wait and nothing is counted
    } cases[] = {
        {"before any acknowledgement", false, "!LEV 60", 60},
        {"after a first acknowledgement", true, "!LEV 60", 5},
        {"checksum negotiation", false, "!CHK+", 0},
        {"checksum negotiation after ACK", true, "!CHK+", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyPair pty;
        ASSERT_TRUE(pty.Ok());
        testing::VirtualClock clock;
        CDeviceLink link{clock.Fn()};
        auto Tick = [&] { testing::Step(link, clock); };
        ASSERT_TRUE(link.Connect(pty.SlavePath()));
        if (c.acknowledgedBefore) {
            link.QueueSend({"?VER", "?VER", true, "?VER"});
            Tick();
            // Fed straight into the parser, so the ACK is handled without another tick.
            Feed(link, "?VER ACK\r");
            ASSERT_FALSE(link.WaitingForAcknowledge());
        }
        link.QueueSend({c.command, c.command, true, c.command});
        Tick();
        Tick();  // the 100 ms after the last new line
        ASSERT_TRUE(link.WaitingForAcknowledge());
        // Kept to show that refusals of checksum negotiation leave the countdown where it was.
        const int startCountdown = link.ErrorCountdown();

        std::vector<int> errorsAt;
        for (int i = 1; i <= 70; ++i) {
            Feed(link, c.command + " ERR " + std::to_string(i) + "\r");
            // The flag is checked after every single refusal, so errorsAt holds the exact refusal
            // that set it.
            if (DrainConnectionErrors(link) > 0) errorsAt.push_back(i);
        }
        if (c.refusalsUntilError == 0) {
            EXPECT_TRUE(errorsAt.empty());
            EXPECT_FALSE(link.WaitingForAcknowledge());
            EXPECT_EQ(link.ErrorCountdown(), startCountdown);
        } else {
            // The countdown restarts at 5 after each pseudo-line; the link keeps waiting.
            ASSERT_GE(errorsAt.size(), 2u);
            // e.g. 60 then 65 before any ACK, 5 then 10 after one.
            EXPECT_EQ(errorsAt[0], c.refusalsUntilError);
            EXPECT_EQ(errorsAt[1], c.refusalsUntilError + 5);
            EXPECT_TRUE(link.WaitingForAcknowledge());
        }
    }
}

TEST_F(LinkOnPty, TwoLinesInOneReadArriveInOrder) {
    // Both lines arrive in one read on one tick and are queued in the order they came.
    Answer("?STAT 3 1 0\r?LEV 60\r");
    std::string line;
    ASSERT_TRUE(link.TakeReceived(line));
    EXPECT_EQ(line, "?STAT 3 1 0");
    ASSERT_TRUE(link.TakeReceived(line));
    EXPECT_EQ(line, "?LEV 60");
    EXPECT_FALSE(link.TakeReceived(line));
}

TEST_F(LinkOnPty, SplitLinesEmptyLinesAndOddBytes) {
    // ParseInput returns 0 when the bytes complete at least one line and -1 otherwise; "?HOU"
    // stays pending and joins "RS 1234" from the next feed.
    EXPECT_EQ(Feed(link, "?HOU"), -1);
    EXPECT_EQ(link.ReceiveQueue().Count(), 0);
    // Empty lines are skipped; the rest of a read waits for its carriage return.
    EXPECT_EQ(Feed(link, "RS 1234\r\r\rnext"), 0);
    // Line feed, NUL and bytes above 127 stay inside the line since only a carriage return ends
    // it; the explicit lengths keep the embedded NUL, giving the 7-byte line "next\n\0\xB0".
    EXPECT_EQ(Feed(link, std::string("\n\0\xB0\r", 4)), 0);
    EXPECT_EQ(Feed(link, "\r"), -1);
    std::vector<std::string> lines;
    EXPECT_EQ(DrainConnectionErrors(link, &lines), 0);
    EXPECT_EQ(lines, (std::vector<std::string>{"?HOURS 1234", std::string("next\n\0\xB0", 7)}));
}

TEST_F(LinkOnPty, AnUndispatchedIdenticalLineIsReplacedNotQueuedTwice) {
    // The third line equals the first while it still waits, so it replaces it in place and the
    // queue keeps two lines.
    Feed(link, "?STAT 1\r?LEV 60\r?STAT 1\r");
    std::vector<std::string> lines;
    DrainConnectionErrors(link, &lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"?STAT 1", "?LEV 60"}));
}

// With nothing arriving, the link reports a lost connection at ticks 60, 120 and 180.
TEST_F(LinkOnPty, SilenceGivesAConnectionErrorEvery60Ticks) {
    std::vector<int> errorsAt;
    for (int tick = 1; tick <= 180; ++tick) {
        Tick();
        if (DrainConnectionErrors(link) > 0) errorsAt.push_back(tick);
    }
    EXPECT_EQ(errorsAt, (std::vector<int>{60, 120, 180}));

    // A complete line restarts the watch; bytes that make no line do not (see
    // LinkRobustnessTest.cpp for noise over the pty).
    for (int i = 0; i < 59; ++i) Tick();
    Feed(link, "x\r");
    for (int i = 0; i < 30; ++i) Tick();
    Feed(link, "no end");
    for (int i = 0; i < 29; ++i) Tick();
    EXPECT_EQ(DrainConnectionErrors(link), 0);
    Tick();
    EXPECT_EQ(DrainConnectionErrors(link), 1);
}

TEST_F(LinkOnPty, AnOverlongPartialLineIsDiscardedAndReadingGoesOn) {
    // A line of exactly the limit is still a line, bytes of every value included.
    std::string longest(CDeviceLink::kMaxLineLength, 'A');
    longest[100] = '\0';
    longest[200] = '\n';
    // Fed in 256-byte pieces so the line spans many reads.
    for (size_t at = 0; at < longest.size(); at += 256) Feed(link, longest.substr(at, 256));
    EXPECT_EQ(Feed(link, "\r"), 0);
    std::vector<std::string> lines;
    DrainConnectionErrors(link, &lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], longest);

    // One byte more is dropped with a log line, and so is the rest of that line up to its
    // carriage return, however many reads it takes; the next line comes through whole.
    const std::string oneTooMany = longest + "B";
    // This one runs 3004 bytes past the limit, and all of it, through "TAIL", is dropped until the
    // carriage return.
    const std::string farTooMany = longest + std::string(3000, 'C') + "TAIL";
    for (const std::string& overlong : {oneTooMany, farTooMany}) {
        for (size_t at = 0; at < overlong.size(); at += 256) Feed(link, overlong.substr(at, 256));
        EXPECT_EQ(Feed(link, "\r?STAT 1\r"), 0);
        lines.clear();
        DrainConnectionErrors(link, &lines);
        EXPECT_EQ(lines, (std::vector<std::string>{"?STAT 1"}));
    }
    // One log line per overlong line, not one per piece of it.
    EXPECT_EQ(log.Count("Discarded"), 2);
    EXPECT_EQ(log.lines.back(),
              "Discarded an incoming line of more than 4096 bytes without a carriage return");
}

TEST_F(LinkOnPty, LogLinesKeepTheirTexts) {
    Tick();
    link.QueueSend({"!LEV 60", "!LEV", true, "!LEV 60"});
    Tick();
    Tick();
    // The first tick logs "GetFromHead()", the second the write, and the third, while the head
    // owes an ACK, nothing.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"GetFromHead()", "Sending:!LEV 60\r(!LEV 60)!"}))
        << "steps that find nothing to do say nothing";
}

TEST_F(LinkOnPty, DisconnectClosesAndForgetsTheChecksumMode) {
    link.SetChecksumMode(true);
    link.QueueSend({"!LEV 60", "!LEV", true, "!LEV 60"});
    Tick();
    Feed(link, "!LEV 60 ACK\r?STAT 1\r");
    Feed(link, "part");
    link.QueueSend({"?STAT", "?STAT", false, ""});

    // Resetting the queues keeps the partial line and the error countdown.
    link.ResetQueues();
    EXPECT_EQ(link.SendQueue().Count(), 0);
    EXPECT_EQ(link.ReceiveQueue().Count(), 0);
    // The countdown set by the earlier ACK survives the reset.
    EXPECT_EQ(link.ErrorCountdown(), 5);
    Feed(link, "ial\r");
    std::vector<std::string> lines;
    DrainConnectionErrors(link, &lines);
    // The pending "part" from before the reset joins "ial" into one line.
    EXPECT_EQ(lines, (std::vector<std::string>{"partial"}));

    link.QueueSend({"?STAT", "?STAT", false, ""});
    // Disconnect drops the queued line and checksum mode along with closing the port.
    link.Disconnect();
    EXPECT_FALSE(link.IsOpen());
    EXPECT_FALSE(link.ChecksumMode());
    EXPECT_EQ(link.SendQueue().Count(), 0);
    const size_t logged = log.lines.size();
    Tick();
    EXPECT_EQ(log.lines.size(), logged) << "a closed link does nothing on a tick";
    pty.Received(50);

    // The port is free again.
    ASSERT_TRUE(link.Connect(pty.SlavePath()));
    link.Shutdown();
    EXPECT_FALSE(link.IsOpen());
}

TEST(LinkConnect, AMissingDeviceFailsWithTheSystemsReason) {
    testing::VirtualClock clock;
    CDeviceLink link{clock.Fn()};
    auto Tick = [&] { testing::Step(link, clock); };
    // A failed Connect still records the port name, and the reason text names the device.
    EXPECT_FALSE(link.Connect("/dev/korva-no-such-device"));
    EXPECT_FALSE(link.IsOpen());
    EXPECT_EQ(link.PortName(), "/dev/korva-no-such-device");
    EXPECT_NE(link.LastOpenError().find("/dev/korva-no-such-device"), std::string::npos);
    Tick();
    // A tick on a link that never opened queues nothing.
    EXPECT_EQ(link.ReceiveQueue().Count(), 0);
}

TEST(LinkConnect, AGivenLineThatRefusesLeavesTheSerialPortUsable) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    CDeviceLink link;
    FakeRemote remote;
    remote.accept = false;
    EXPECT_FALSE(link.Connect(remote, "relay:192.0.2.1"));
    EXPECT_EQ(remote.begins, 1);
    EXPECT_FALSE(link.IsOpen());
    // The refused line is not kept (its owner may let go of it at once): the link works on its
    // own port again.
    EXPECT_NE(&link.Line(), &remote);
    EXPECT_TRUE(link.Connect(pty.SlavePath()));
    // Reconnected to the pty, the line has a real descriptor.
    EXPECT_GE(link.Line().Descriptor(), 0);
}

TEST(LinkConnect, RemoteModeSendsThroughTheSessionAndRetriesAFailedSend) {
    FakeRemote remote;
    RecordingLog log;
    testing::VirtualClock clock;
    CDeviceLink link{clock.Fn()};
    auto Tick = [&] { testing::Step(link, clock); };
    link.SetLogSink(&log);
    ASSERT_TRUE(link.Connect(remote, "relay:192.0.2.1"));
    EXPECT_EQ(&link.Line(), &remote);

    // The first write reports 0 bytes; the link logs "RestSending:" and writes the same bytes
    // again on the next tick, which succeeds.
    remote.failNextSends = 1;
    link.QueueSend({"?STAT", "?STAT", true, "?STAT"});
    Tick();
    Tick();
    EXPECT_EQ(remote.sent, (std::vector<std::string>{"?STAT\r", "?STAT\r"}));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"GetFromHead()", "RestSending:?STAT\r(?STAT)!",
                                                   "Sending:?STAT\r(?STAT)!"}));
    // Relayed text reaches the link through ParseInput; after a completed rest any ACK counts.
    Feed(link, "?WORK ACK\r");
    // After that second write an ACK naming another command ends the wait, as after a re-send on
    // the pty.
    EXPECT_FALSE(link.WaitingForAcknowledge());

    link.Disconnect();
    // Disconnect closes the remote line once and hands the link back its own port.
    EXPECT_EQ(remote.stops, 1);
    EXPECT_FALSE(link.IsOpen());
    EXPECT_NE(&link.Line(), &remote);
}

}  // namespace
}  // namespace korva
