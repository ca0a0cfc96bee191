// The device session against a head that misbehaves, in virtual time with a fake window over
// real pseudo-terminals: a burst is handed on whole and in order, a port whose device
// disappeared with the connection is found again when it comes back, and a checksum answer
// garbled by noise on a busy line is asked for again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "link/LogSink.h"
#include "session/DeviceSession.h"
#include "tests/support/FakeConnectionWindow.h"
#include "tests/support/PtyPair.h"
#include "tests/support/VirtualClock.h"

namespace korva {
namespace {

using Session = DeviceSession;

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
    MisbehavingHeadSequence() : sequence(window, window, clock.Fn()) { sequence.SetLogSink(&log); }
    ~MisbehavingHeadSequence() override { sequence.Link().Shutdown(); }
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

    // 50 ms of the event loop.
    void LinkTick() { window.Run(sequence, clock, 50); }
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
    // The adapter is pulled: its node goes, the line hangs up, and after 3 quiet seconds the
    // panel gives up on the head and fails to reopen the port.
    void PullAdapter(testing::PtyPair& head) {
        ::unlink(port.c_str());
        head.HangUp();
        for (int tick = 0; tick < 70 && sequence.Link().IsOpen(); ++tick) LinkTick();
        ASSERT_FALSE(sequence.Link().IsOpen());
        ASSERT_EQ(window.tickerText, "COM-Port '" + port + "' not available!");
    }

    testing::FakeConnectionWindow window;
    testing::VirtualClock clock;
    RecordingLog log;
    Session sequence;
    std::string dir, port;
};

TEST_F(MisbehavingHeadSequence, ABurstIsHandedOnWholeAndInOrderWhenTheLineHasIt) {
    testing::PtyPair head;
    Open(head);
    // Far more than one line: all of it is read and handed on at the first readable event, each
    // notification with its own line.
    std::string burst;
    std::vector<std::string> expected;
    for (int n = 1; n <= 60; ++n) {
        char line[64];
        std::snprintf(line, sizeof line, "?ERROR DI%04X TE0000 NL0000 HS0000 RT0000 WN", n);
        burst += std::string(line) + "\r";
        expected.push_back(line);
    }
    ASSERT_TRUE(head.Deliver(burst));
    sequence.OnReadable();
    EXPECT_EQ(window.errorAnswers, expected);
    EXPECT_TRUE(sequence.Link().ReceiveQueue().Empty());
}

TEST_F(MisbehavingHeadSequence, APulledAdapterIsFoundAgainWhenItReturns) {
    auto first = std::make_unique<testing::PtyPair>();
    Open(*first);
    PullAdapter(*first);
    EXPECT_TRUE(sequence.IsWatchingDevice());
    EXPECT_EQ(log.Count("Watching for " + port), 1);

    // While it is away: no attempts, no log lines, the port's message stays.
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
    EXPECT_LE(ticks, 20) << "within a second";
    EXPECT_EQ(log.Count(port + " is back: connecting again"), 1);
    EXPECT_FALSE(sequence.IsWatchingDevice());
    EXPECT_EQ(window.tickerText, "Try to connect ...");
    // And the checksum phase starts on the new line.
    EXPECT_EQ(second.Received(), "?CHK\r");
}

TEST_F(MisbehavingHeadSequence, AGarbledChecksumAnswerOnABusyLineIsAskedForAgain) {
    testing::PtyPair head;
    Open(head);
    auto fullTick = [&] { LinkTick(); };
    fullTick();
    ASSERT_EQ(head.HeardLines(200), (std::vector<std::string>{"?CHK"}));
    // A head still in checksum mode refuses the plain query, but noise ahead of its "ERR" hides
    // the refusal; its unasked reports keep the line busy, so silence never ends the wait.
    ASSERT_TRUE(
        head.Deliver("\x7f\x03"
                     "ERR ?CHK\r"));
    std::vector<std::string> heard;
    int ticks = 0;
    for (; ticks < 60 && heard.empty(); ++ticks) {
        ASSERT_TRUE(head.Deliver("?ERROR DI0000 TE0000 NL0000 HS0000 RT0000 WN NE\r"));
        fullTick();
        heard = head.HeardLines(5);
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"?CHK"}));
    // A second (20 steps of 50 ms) after the answer that concluded nothing.
    EXPECT_GE(ticks, 20);
    EXPECT_LE(ticks, 22);
    EXPECT_EQ(log.Count("CheckCheckSum() again!"), 1);

    // A clean refusal now concludes: checksums on, and remote mode asked for with its checksum.
    ASSERT_TRUE(head.Deliver("ERR ?CHK\r"));
    for (int tick = 0; tick < 5; ++tick) fullTick();
    EXPECT_TRUE(sequence.Link().ChecksumMode());
    EXPECT_EQ(head.HeardLines(50).at(0), CDeviceLink::WithChecksum("/REMOTE+"));
    // And the query is not asked again once concluded.
    for (int tick = 0; tick < 40; ++tick) fullTick();
    EXPECT_EQ(log.Count("CheckCheckSum() again!"), 1);
}

TEST_F(MisbehavingHeadSequence, AMissingPortAtTheFirstChoiceIsNotWatched) {
    sequence.OnPortChoice(port);
    EXPECT_FALSE(sequence.Link().IsOpen());
    EXPECT_EQ(window.tickerText, "COM-Port '" + port + "' not available!");
    EXPECT_FALSE(sequence.IsWatchingDevice());

    testing::PtyPair head;
    PlugIn(head);
    for (int tick = 0; tick < 40; ++tick) LinkTick();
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
    for (int tick = 0; tick < 40; ++tick) LinkTick();
    EXPECT_FALSE(sequence.Link().IsOpen());
    EXPECT_EQ(log.Count("is back"), 0);
}

}  // namespace
}  // namespace korva
