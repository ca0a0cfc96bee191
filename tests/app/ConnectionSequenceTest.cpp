// The connection sequence stepped by hand: a fake window, and a real pseudo-terminal whose
// other end plays the head line by line.
#include "session/DeviceSession.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <vector>

#include "link/Notifications.h"
#include "tests/support/FakeConnectionWindow.h"
#include "tests/support/PtyPair.h"
#include "tests/support/RecordingCommandTarget.h"

namespace korva {
namespace {

using FakeWindow = testing::FakeConnectionWindow;
using HeadEnd = testing::PtyPair;

class ConnectionSequenceTest : public ::testing::Test {
protected:
    ConnectionSequenceTest() : sequence(window, window) { sequence.SetNotificationTarget(&notes); }
    // One round of every running timer, in the order the window would usually fire them, and
    // then the notifications they posted.
    void Step(int rounds = 1) {
        for (int r = 0; r < rounds; ++r) {
            for (int id : {3, 5, 1, 2, 3})
                if (window.running.count(id)) sequence.OnTimer(id);
            DeliverNotes();
        }
    }
    void DeliverNotes() {
        auto calls = notes.calls;
        notes.Clear();
        for (const auto& call : calls) sequence.OnCommand(call.id);
    }

    FakeWindow window;
    testing::RecordingCommandTarget notes;
    CConnectionSequence sequence;
    HeadEnd head;
};

TEST_F(ConnectionSequenceTest, NestedTimerActionIsDropped) {
    window.nested = [this] { sequence.OnTimer(CConnectionSequence::kLinkTick); };
    sequence.OnTimer(CConnectionSequence::kTerminalStatus);
    EXPECT_EQ(sequence.LinkTickCounter(), 0);
    EXPECT_EQ(window.tickerText, "Terminal not connected");
    window.nested = nullptr;
    sequence.OnTimer(CConnectionSequence::kLinkTick);
    EXPECT_EQ(sequence.LinkTickCounter(), 100);
}

TEST_F(ConnectionSequenceTest, LinkTickCounterHoldsTopForOneTickInEleven) {
    std::vector<int> seen;
    for (int i = 0; i < 12; ++i) {
        sequence.OnTimer(CConnectionSequence::kLinkTick);
        seen.push_back(sequence.LinkTickCounter());
    }
    EXPECT_EQ(seen, (std::vector<int>{100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 0, 100}));
}

TEST_F(ConnectionSequenceTest, FailedOpenNamesThePortAndWaits) {
    sequence.OnPortChoice("/nonexistent/korva-port");
    EXPECT_FALSE(sequence.Link().IsOpen());
    EXPECT_EQ(window.tickerText, "COM-Port '/nonexistent/korva-port' not available!");
    EXPECT_FALSE(window.tickerAllowed);
    EXPECT_EQ(window.storedPort, "/nonexistent/korva-port");
    EXPECT_TRUE(window.running.empty());
}

TEST_F(ConnectionSequenceTest, ErrorOutputShowsHistoryAndFetchesItOncePerConnection) {
    ASSERT_FALSE(head.SlavePath().empty());
    sequence.OnPortChoice(head.SlavePath());
    ASSERT_TRUE(sequence.Link().IsOpen());
    Step(4);
    head.HeardLines();  // "?CHK", unanswered: it stays in flight and does not matter here

    head.Say("EO DI0008");
    head.Say("EO TE0001");
    Step(6);
    EXPECT_EQ(window.errorOutputs, (std::vector<std::string>{"EO DI0008", "EO TE0001"}));
    EXPECT_EQ(window.historyShown, 1);

    head.Say("?ERROR DI0008 WN");
    Step(3);
    EXPECT_EQ(window.errorAnswers, (std::vector<std::string>{"?ERROR DI0008 WN"}));

    // The re-sent "?CHK" may come along; the point is one "/EO D".
    int fetches = 0;
    for (int i = 0; i < 30; ++i) {
        Step();
        for (const std::string& line : head.HeardLines()) fetches += line == "/EO D";
    }
    EXPECT_EQ(fetches, 1);
}

TEST_F(ConnectionSequenceTest, LostHeadIsNoLongerOnlineAndIsRetried) {
    ASSERT_FALSE(head.SlavePath().empty());
    sequence.OnPortChoice(head.SlavePath());
    Step(3);
    head.Say("?CHK- ERR");
    Step(3);
    head.Say("/REMOTE+ ACK");
    Step(3);
    ASSERT_TRUE(sequence.IsOnline());
    EXPECT_EQ(window.page, "Status");
    EXPECT_EQ(window.tickerBackground, 2);

    // Silence: 60 link ticks (two per round) give "Connection-Error".
    Step(40);
    EXPECT_FALSE(sequence.IsOnline());
    EXPECT_EQ(window.tickerText, "Laser not responding!");
    EXPECT_EQ(window.page, "Startlogo");
    EXPECT_TRUE(sequence.Link().IsOpen()) << "reopened at once for the next attempt";
    EXPECT_EQ(window.storedPort, head.SlavePath());
}

}  // namespace
}  // namespace korva
