// The link against a head that misbehaves: bytes that never make a line are silence, and a
// flood of lines that the owner cannot take fast enough is capped with the oldest dropped and
// one log line saying how many.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "link/DeviceLink.h"
#include "link/LogSink.h"
#include "tests/support/PtyPair.h"
#include "tests/support/VirtualClock.h"

namespace korva {
namespace {

constexpr const char* kConnectionError = "Connection-Error";

class RecordingLog : public CLogSink {
public:
    void Append(const std::string& text) override { lines.push_back(text); }
    int CountStartingWith(const std::string& prefix) const {
        int count = 0;
        for (const std::string& line : lines) count += line.rfind(prefix, 0) == 0;
        return count;
    }
    std::vector<std::string> lines;
};

std::vector<std::string> Drain(CDeviceLink& link) {
    std::vector<std::string> lines;
    std::string line;
    while (link.TakeReceived(line)) lines.push_back(line);
    return lines;
}

// Distinct lines that do not contain one another, so that none coalesces.
std::string Numbered(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "L%04d", n);
    return text;
}

void Feed(CDeviceLink& link, const std::string& bytes) {
    link.ParseInput(bytes.data(), static_cast<int>(bytes.size()));
}

class LinkRobustness : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.Ok());
        ASSERT_TRUE(link.Connect(pty.SlavePath()));
        link.SetLogSink(&log);
    }
    // Ticks the link `ticks` times, the head sending `chunk(tick)` before each; returns the
    // ticks (from 1) after which the link had given up on the head.
    template <typename Chunk>
    std::vector<int> TickWith(int ticks, Chunk chunk) {
        std::vector<int> errorsAt;
        for (int tick = 1; tick <= ticks; ++tick) {
            const std::string bytes = chunk(tick);
            if (!bytes.empty()) {
                EXPECT_TRUE(pty.Deliver(bytes)) << "tick " << tick;
            }
            testing::Step(link, clock);
            Drain(link);
            if (link.TakeConnectionLost()) errorsAt.push_back(tick);
        }
        return errorsAt;
    }

    testing::PtyPair pty;
    testing::VirtualClock clock;
    CDeviceLink link{clock.Fn()};
    RecordingLog log;
};

TEST_F(LinkRobustness, BytesThatNeverMakeALineAreSilence) {
    struct Case {
        const char* what;
        std::string perTick;
    };
    // Noise as a wrong baud rate makes it, a line that never ends (it outgrows the 4096-byte
    // cap and is dropped on the way), and bare carriage returns (empty lines, skipped).
    const Case cases[] = {
        {"noise", std::string("\x81\xfe~\n\x01 ?ST", 10)},
        {"endless line", std::string(200, 'A')},
        {"bare carriage returns", "\r\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        link.ResetQueues();
        EXPECT_EQ(TickWith(130, [&](int) { return c.perTick; }), (std::vector<int>{60, 120}));
    }
}

TEST_F(LinkRobustness, ASlowLineIsLifeOnceItIsComplete) {
    // One byte a tick: the watchdog runs on while the line is partial, and a line completed at
    // tick 55 restarts it, so the next pseudo-line comes 60 ticks later.
    const std::string line = "?STAT MDOF KYON ILON PW000 NT25.0 DT24.5 DC00.0 HT30.5 ACK";
    ASSERT_GT(line.size(), 54u);
    const auto errorsAt = TickWith(130, [&](int tick) -> std::string {
        if (tick < 55) return std::string(1, line[static_cast<size_t>(tick - 1)]);
        return tick == 55 ? std::string("\r") : std::string();
    });
    EXPECT_EQ(errorsAt, (std::vector<int>{115}));
}

TEST_F(LinkRobustness, AFloodIsCappedWithTheOldestDroppedAndOneLogLine) {
    const int sent = CDeviceLink::kMaxReceivedLines + 44;
    for (int n = 1; n <= sent; ++n) Feed(link, Numbered(n) + "\r");
    EXPECT_EQ(link.ReceiveQueue().Count(), CDeviceLink::kMaxReceivedLines);
    EXPECT_EQ(link.DroppedLines(), 44);
    // Told once the owner has caught up, not line by line.
    EXPECT_EQ(log.CountStartingWith("Receive queue full"), 0);

    const std::vector<std::string> lines = Drain(link);
    ASSERT_EQ(lines.size(), static_cast<size_t>(CDeviceLink::kMaxReceivedLines));
    for (size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(lines[i], Numbered(45 + int(i)));
    EXPECT_EQ(log.CountStartingWith("Receive queue full"), 1);
    EXPECT_EQ(log.CountStartingWith("Receive queue full: 44 old lines dropped"), 1);
    EXPECT_EQ(link.DroppedLines(), 0);

    // A later, smaller burst drops nothing and says nothing.
    for (int n = 1; n <= 10; ++n) Feed(link, Numbered(n) + "\r");
    EXPECT_EQ(Drain(link).size(), 10u);
    EXPECT_EQ(log.CountStartingWith("Receive queue full"), 1);
}

TEST_F(LinkRobustness, AFloodNeitherHidesNorFakesALostHead) {
    // The verdict is the link's state, not a line, so no flood can push it out of the queue...
    clock.Advance(CDeviceLink::kSilenceLimit);
    link.Service();
    for (int n = 1; n <= 3 * CDeviceLink::kMaxReceivedLines; ++n) Feed(link, Numbered(n) + "\r");
    const std::vector<std::string> lines = Drain(link);
    EXPECT_TRUE(link.TakeConnectionLost());
    EXPECT_EQ(lines.size(), static_cast<size_t>(CDeviceLink::kMaxReceivedLines));
    // The newest line is never the one dropped.
    EXPECT_NE(std::find(lines.begin(), lines.end(), Numbered(3 * CDeviceLink::kMaxReceivedLines)),
              lines.end());
    // ...and no head can end the connection by sending its text.
    Feed(link, std::string(kConnectionError) + "\r");
    EXPECT_EQ(Drain(link), std::vector<std::string>{kConnectionError});
    EXPECT_FALSE(link.TakeConnectionLost());
}

TEST_F(LinkRobustness, RepeatedLinesStillCoalesceAndTakeNoRoom) {
    for (int n = 0; n < 2000; ++n) Feed(link, "?STAT MDRN KYON ILON\r");
    EXPECT_EQ(link.ReceiveQueue().Count(), 1);
    EXPECT_EQ(link.DroppedLines(), 0);
}

}  // namespace
}  // namespace korva
