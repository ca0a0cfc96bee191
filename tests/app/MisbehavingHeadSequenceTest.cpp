// The connection sequence against a head that misbehaves, stepped by hand with a fake window
// over real pseudo-terminals: the receive dispatch keeps up one line at a time, a port whose
// device disappeared with the connection is found again when it comes back, and a checksum
// answer garbled by noise on a busy line is asked for again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "session/DeviceSession.h"
#include "link/LogSink.h"
#include "tests/support/PtyPair.h"
#include "tests/support/RecordingCommandTarget.h"

namespace korva {
namespace {

using Sequence = CConnectionSequence;

class FakeWindow : public ConnectionView, public TimerHost {
public:
    void StopTicker() override {}
    void SetTickerAllowed(bool) override {}
    void ShowOnTicker(const std::string& text, int) override { tickerText = text; }
    void OnErrorAnswer(const std::string& text) override { errorAnswers.push_back(text); }
    void BlankStatusLines() override {}
    void ShowPage(const std::string&) override {}
    void StorePortName(const std::string&) override {}
    void ReportDeviceNotSupported() override {}
    void OnErrorOutput(const std::string&) override {}
    void ShowErrorHistory() override {}
    void ShowTerminalPage(bool) override {}
    void CheckTerminalMenu(bool) override {}
    void OpenTerminalLink(const std::string&) override {}
    void CloseTerminalLink() override {}
    bool TerminalLinkConnected() const override { return false; }
    void HideWindow() override {}
    void EndProgram() override {}
    void StartTimer(int id, int periodMs) override { running[id] = periodMs; }
    void StopTimer(int id) override { running.erase(id); }

    bool Hurried() const {
        const auto it = running.find(Sequence::kReceiveDispatch);
        return it != running.end() && it->second == Sequence::kHurriedDispatchMs;
    }

    std::string tickerText;
    std::vector<std::string> errorAnswers;
    std::map<int, int> running;
};

class RecordingLog : public CLogSink {
public:
    void Append(const std::string& text) override { lines.push_back(text); }
    int Count(const std::string& part) const {
        int count = 0;
        for (const std::string& line : lines) count += line.find(part) != std::string::npos;
        return count;
    }
    std::vector<std::string> lines;
};

class MisbehavingHeadSequence : public ::testing::Test {
protected:
    MisbehavingHeadSequence() : sequence(window, window) {
        sequence.SetNotificationTarget(&notes);
        sequence.SetLogSink(&log);
    }
    void SetUp() override {
        char pattern[] = "/tmp/korva-watch-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        port = dir + "/adapter";
    }
    void TearDown() override {
        ::unlink(port.c_str());
        ::rmdir(dir.c_str());
    }

    // The window delivers what the requests posted, in order.
    void DeliverNotes() {
        auto calls = notes.calls;
        notes.Clear();
        for (const auto& call : calls) sequence.OnCommand(call.id);
    }
    // One link tick, then the receive dispatch as the window runs it: again and again while it
    // is hurried, each turn after the previous turn's notifications were delivered.
    void LinkTick() {
        sequence.OnTimer(Sequence::kLinkTick);
        do {
            sequence.OnTimer(Sequence::kReceiveDispatch);
            sawHurried = sawHurried || window.Hurried();
            DeliverNotes();
        } while (window.Hurried());
    }
    void PlugIn(testing::PtyPair& head) {
        ::unlink(port.c_str());
        ASSERT_EQ(::symlink(head.SlavePath().c_str(), port.c_str()), 0);
    }
    // Online enough for these tests: the port open and the checksum phase running.
    void Open(testing::PtyPair& head) {
        ASSERT_TRUE(head.Ok());
        PlugIn(head);
        sequence.OnPortChoice(port);
        ASSERT_TRUE(sequence.Link().IsOpen());
    }
    // The adapter is pulled: its node goes, the line hangs up, and after 60 quiet link ticks
    // the panel gives up on the head and fails to reopen the port.
    void PullAdapter(testing::PtyPair& head) {
        ::unlink(port.c_str());
        head.HangUp();
        for (int tick = 0; tick < 70 && sequence.Link().IsOpen(); ++tick) LinkTick();
        ASSERT_FALSE(sequence.Link().IsOpen());
        ASSERT_EQ(window.tickerText, "COM-Port '" + port + "' not available!");
    }

    FakeWindow window;
    testing::RecordingCommandTarget notes;
    RecordingLog log;
    Sequence sequence;
    std::string dir, port;
    bool sawHurried = false;
};

TEST_F(MisbehavingHeadSequence, DispatchKeepsUpWithABurstOneLineATurnInOrder) {
    testing::PtyPair head;
    Open(head);
    // Far more than one link tick reads (256 bytes) and one 100 ms period would take.
    std::string burst;
    std::vector<std::string> expected;
    for (int n = 1; n <= 60; ++n) {
        char line[64];
        std::snprintf(line, sizeof line, "?ERROR DI%04X TE0000 NL0000 HS0000 RT0000 WN", n);
        burst += std::string(line) + "\r";
        expected.push_back(line);
    }
    ASSERT_TRUE(head.Deliver(burst));

    int ticks = 0;
    while (window.errorAnswers.size() < expected.size() && ticks < 100) {
        const size_t before = window.errorAnswers.size();
        LinkTick();
        ++ticks;
        // Nothing waits after a tick's turns: the dispatch has caught up with the line.
        EXPECT_TRUE(sequence.Link().ReceiveQueue().Empty()) << "tick " << ticks;
        EXPECT_LE(window.errorAnswers.size() - before, 6u) << "no more than one read's lines";
    }
    EXPECT_EQ(window.errorAnswers, expected);
    EXPECT_TRUE(sawHurried);
    // Once caught up, the dispatch is back at its period.
    EXPECT_EQ(window.running[Sequence::kReceiveDispatch], Sequence::kPumpPeriodMs);
}

TEST_F(MisbehavingHeadSequence, EachTurnOffersOneLineSoEveryNotificationReadsItsOwn) {
    testing::PtyPair head;
    Open(head);
    ASSERT_TRUE(head.Deliver("?ERROR DI0001 WN\r?ERROR DI0002 WN\r?ERROR DI0004 WN\r"));
    sequence.OnTimer(Sequence::kLinkTick);
    ASSERT_EQ(sequence.Link().ReceiveQueue().Count(), 3);
    std::vector<size_t> notesPerTurn;
    for (int turn = 0; turn < 3; ++turn) {
        sequence.OnTimer(Sequence::kReceiveDispatch);
        notesPerTurn.push_back(notes.calls.size());
        EXPECT_EQ(window.Hurried(), turn < 2) << "turn " << turn;
        DeliverNotes();
    }
    EXPECT_EQ(notesPerTurn, (std::vector<size_t>{1, 1, 1}));
    EXPECT_EQ(window.errorAnswers, (std::vector<std::string>{"?ERROR DI0001 WN", "?ERROR DI0002 WN",
                                                             "?ERROR DI0004 WN"}));
}

TEST_F(MisbehavingHeadSequence, APulledAdapterIsFoundAgainWhenItReturns) {
    auto first = std::make_unique<testing::PtyPair>();
    Open(*first);
    PullAdapter(*first);
    EXPECT_TRUE(sequence.IsWatchingDevice());
    EXPECT_EQ(log.Count("Watching for " + port), 1);

    // While it is away: no attempts, no log lines, the Part's message stays.
    const int connects = log.Count("Connect!");
    for (int tick = 0; tick < 60; ++tick) LinkTick();
    EXPECT_EQ(log.Count("Connect!"), connects);
    EXPECT_FALSE(sequence.Link().IsOpen());
    EXPECT_EQ(window.tickerText, "COM-Port '" + port + "' not available!");

    // Plugged back in (a new line behind the same name): reopened within a second of ticks.
    testing::PtyPair second;
    ASSERT_TRUE(second.Ok());
    PlugIn(second);
    int ticks = 0;
    while (!sequence.Link().IsOpen() && ticks < 40) {
        LinkTick();
        ++ticks;
    }
    EXPECT_TRUE(sequence.Link().IsOpen());
    EXPECT_LE(ticks, Sequence::kDeviceWatchTicks);
    EXPECT_EQ(log.Count(port + " is back: connecting again"), 1);
    EXPECT_FALSE(sequence.IsWatchingDevice());
    EXPECT_EQ(window.tickerText, "Try to connect ...");
    // And the checksum phase starts on the new line.
    sequence.OnTimer(Sequence::kCommandPump);
    sequence.OnTimer(Sequence::kLinkTick);
    EXPECT_EQ(second.Received(), "?CHK\r");
}

TEST_F(MisbehavingHeadSequence, AGarbledChecksumAnswerOnABusyLineIsAskedForAgain) {
    testing::PtyPair head;
    Open(head);
    // One link tick with the pump and the request tick, as the window runs them.
    auto fullTick = [&] {
        sequence.OnTimer(Sequence::kCommandPump);
        sequence.OnTimer(Sequence::kRequestTick);
        LinkTick();
    };
    fullTick();
    ASSERT_EQ(head.HeardLines(200), (std::vector<std::string>{"?CHK"}));
    // A head still in checksum mode refuses the plain query, but noise ahead of its "ERR" hides
    // the refusal; its unasked reports keep the line busy, so silence never ends the wait.
    ASSERT_TRUE(
        head.Deliver("\x7f\x03"
                     "ERR ?CHK\r"));
    std::vector<std::string> heard;
    int ticks = 0;
    for (; ticks < 3 * Sequence::kChecksumRetryTicks && heard.empty(); ++ticks) {
        ASSERT_TRUE(head.Deliver("?ERROR DI0000 TE0000 NL0000 HS0000 RT0000 WN NE\r"));
        fullTick();
        heard = head.HeardLines(5);
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"?CHK"}));
    EXPECT_GE(ticks, Sequence::kChecksumRetryTicks);
    EXPECT_LE(ticks, Sequence::kChecksumRetryTicks + 2);
    EXPECT_EQ(log.Count("CheckCheckSum() again!"), 1);

    // A clean refusal now concludes: checksums on, and remote mode asked for with its checksum.
    ASSERT_TRUE(head.Deliver("ERR ?CHK\r"));
    for (int tick = 0; tick < 5; ++tick) fullTick();
    EXPECT_TRUE(sequence.Link().ChecksumMode());
    EXPECT_EQ(head.HeardLines(50).at(0), CDeviceLink::WithChecksum("/REMOTE+"));
    // And the query is not asked again once concluded.
    for (int tick = 0; tick < 2 * Sequence::kChecksumRetryTicks; ++tick) fullTick();
    EXPECT_EQ(log.Count("CheckCheckSum() again!"), 1);
}

TEST_F(MisbehavingHeadSequence, AMissingPortAtTheFirstChoiceIsNotWatched) {
    sequence.OnPortChoice(port);
    EXPECT_FALSE(sequence.Link().IsOpen());
    EXPECT_EQ(window.tickerText, "COM-Port '" + port + "' not available!");
    EXPECT_FALSE(sequence.IsWatchingDevice());

    testing::PtyPair head;
    PlugIn(head);
    for (int tick = 0; tick < 2 * Sequence::kDeviceWatchTicks; ++tick) LinkTick();
    EXPECT_FALSE(sequence.Link().IsOpen());
    EXPECT_EQ(log.Count("Watching for"), 0);
}

TEST_F(MisbehavingHeadSequence, ChoosingAnotherPortEndsTheWatch) {
    auto first = std::make_unique<testing::PtyPair>();
    Open(*first);
    PullAdapter(*first);
    ASSERT_TRUE(sequence.IsWatchingDevice());

    sequence.OnPortChoice(dir + "/other");
    EXPECT_FALSE(sequence.IsWatchingDevice());
    testing::PtyPair second;
    PlugIn(second);
    for (int tick = 0; tick < 2 * Sequence::kDeviceWatchTicks; ++tick) LinkTick();
    EXPECT_FALSE(sequence.Link().IsOpen());
    EXPECT_EQ(log.Count("is back"), 0);
}

}  // namespace
}  // namespace korva
