// The link after its owner stalled while a line waited for its acknowledgement: however many
// re-send slots the stall swallowed, the next Service() sends at most one copy, and the re-sends
// after it keep to the cycle's slots (every 500 ms, the sixth slot of each 3 s silent). Virtual
// time, a real pseudo-terminal, and the owner's way of waking: at NextDeadline().
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/DeviceLink.h"
#include "link/LogSink.h"
#include "tests/support/PtyPair.h"
#include "tests/support/VirtualClock.h"

namespace korva {
namespace {

using std::chrono::milliseconds;

class SendCount : public CLogSink {
public:
    void Append(const std::string& text) override { sends += text.rfind("Sending:", 0) == 0; }
    int sends = 0;
};

struct StallCase {
    long stallMs;  // from the moment the line went out
    int resentAtOnce;
    std::vector<long> nextResends;  // ms after the line went out
};

std::size_t Copies(const std::string& wire, const std::string& line) {
    std::size_t n = 0;
    for (std::size_t at = wire.find(line); at != std::string::npos; at = wire.find(line, at + 1))
        ++n;
    return n;
}

TEST(ResendAfterStall, OneCopyAtMostAndThenTheCycleAsBefore) {
    const StallCase cases[] = {
        {499, 0, {500, 1000}},
        {520, 1, {1000, 1500}},
        // Three slots passed (500, 1000, 1500): one copy, then the fourth and fifth slots.
        {1700, 1, {2000, 2500}},
        {2600, 1, {3500, 4000}},
        // The last slot passed is the cycle's silent sixth: nothing is due now.
        {3200, 0, {3500, 4000}},
        // Into the third cycle, past its first two slots.
        {7200, 1, {7500, 8000}},
    };
    for (const StallCase& c : cases) {
        SCOPED_TRACE("stall of " + std::to_string(c.stallMs) + " ms");
        testing::PtyPair pty;
        ASSERT_TRUE(pty.Ok());
        testing::VirtualClock clock;
        CDeviceLink link(clock.Fn());
        SendCount log;
        link.SetLogSink(&log);
        ASSERT_TRUE(link.Connect(pty.SlavePath())) << link.LastOpenError();

        link.QueueSend({"!LEV 60", "!LEV", true, "!LEV 60"});
        link.Service();
        ASSERT_EQ(log.sends, 1);
        ASSERT_TRUE(link.WaitingForAcknowledge());
        const LinkTime sent = clock.now;
        auto since = [&](LinkTime t) {
            return static_cast<long>(std::chrono::duration_cast<milliseconds>(t - sent).count());
        };

        clock.Advance(milliseconds(c.stallMs));
        link.ReadAvailable();
        link.Service();
        EXPECT_EQ(log.sends, 1 + c.resentAtOnce) << "copies at the first Service() after it";

        // On from here as the owner runs the link: woken at its deadline each time.
        std::vector<long> resends;
        for (int wakes = 0; wakes < 20 && resends.size() < c.nextResends.size(); ++wakes) {
            const LinkTime next = link.NextDeadline();
            ASSERT_GT(since(next), since(clock.now)) << "a deadline now or past spins the owner";
            clock.now = next;
            const int before = log.sends;
            link.ReadAvailable();
            link.Service();
            ASSERT_LE(log.sends - before, 1);
            if (log.sends > before) resends.push_back(since(clock.now));
        }
        EXPECT_EQ(resends, c.nextResends);
        // What the head received: the line, the copy after the stall, and the later ones.
        const std::size_t expected = 1 + c.resentAtOnce + c.nextResends.size();
        EXPECT_EQ(Copies(pty.Received(), "!LEV 60\r"), expected);
        EXPECT_TRUE(link.WaitingForAcknowledge());
    }
}

}  // namespace
}  // namespace korva
