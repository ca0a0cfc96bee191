// The link's account of what became of every received line: each completed line is taken,
// replaced by a newer line, dropped from a full queue or cleared on a reset, and the counts say
// which, so that a long run under a hostile head can tell a lost line from one dropped on purpose.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "link/DeviceLink.h"
#include "link/NullTransport.h"
#include "tests/support/LinkDrain.h"
#include "tests/support/VirtualClock.h"

namespace korva {
namespace {

void Feed(CDeviceLink& link, const std::string& bytes) {
    link.ParseInput(bytes.data(), static_cast<int>(bytes.size()));
}

std::string Numbered(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "L%04d\r", n);
    return text;
}

// Every line the link queued is in exactly one place.
void ExpectBalanced(const CDeviceLink& link) {
    const ReceivedLineCounts& c = link.LineCounts();
    EXPECT_EQ(c.completed,
              c.taken + c.coalesced + c.dropped + c.cleared + link.ReceiveQueue().Count());
}

struct CountCase {
    const char* name;
    std::string bytes;  // what the head sends before the owner drains
    long long completed, coalesced, dropped;
};

TEST(LineCounts, SayWhatBecameOfEveryLine) {
    std::string flood;
    for (int n = 0; n < CDeviceLink::kMaxReceivedLines + 10; ++n) flood += Numbered(n);
    const CountCase cases[] = {
        {"two lines", "A1\rB2\r", 2, 0, 0},
        {"empty lines and noise are no lines", "\r\r\x01\x02junk", 0, 0, 0},
        {"a waiting line replaced by one it contains", "?STAT X\r?STAT X\r", 2, 1, 0},
        {"an over-long line and its tail are no line",
         std::string(CDeviceLink::kMaxLineLength + 10, 'x') + "tail\rok\r", 1, 0, 0},
        {"the oldest dropped from a full queue", flood, CDeviceLink::kMaxReceivedLines + 10, 0, 10},
    };
    for (const CountCase& k : cases) {
        SCOPED_TRACE(k.name);
        CDeviceLink link;
        Feed(link, k.bytes);
        const long long waiting = link.ReceiveQueue().Count();
        EXPECT_EQ(link.LineCounts().completed, k.completed);
        EXPECT_EQ(link.LineCounts().coalesced, k.coalesced);
        EXPECT_EQ(link.LineCounts().dropped, k.dropped);
        ExpectBalanced(link);
        testing::DrainReceived(link);
        EXPECT_EQ(link.LineCounts().taken, waiting);
        ExpectBalanced(link);
    }
}

TEST(LineCounts, LinesWaitingAtAResetAreCountedAsClearedAndTotalsRunOn) {
    NullTransport line;
    testing::VirtualClock clock;
    CDeviceLink link{clock.Fn()};
    ASSERT_TRUE(link.Connect(line, "null"));
    Feed(link, "A1\rB2\rC3\r");
    std::string first;
    ASSERT_TRUE(link.TakeReceived(first));
    link.Disconnect();
    EXPECT_EQ(link.LineCounts().cleared, 2);
    ASSERT_TRUE(link.Connect(line, "null"));
    Feed(link, "D4\r");
    EXPECT_EQ(link.LineCounts().completed, 4);
    // Silence is counted apart from the head's lines, and adds none.
    clock.Advance(CDeviceLink::kSilenceLimit);
    link.Service();
    EXPECT_EQ(link.LineCounts().lostEvents, 1);
    EXPECT_EQ(testing::DrainReceived(link).size(), 1u);
    EXPECT_EQ(link.LineCounts().taken, 2);
    link.Shutdown();
    ExpectBalanced(link);
}

}  // namespace
}  // namespace korva
