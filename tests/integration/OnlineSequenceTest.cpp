// The connection sequence with its link, request list and the pages' requests in the panel's
// sending order against the simulated head, over a real pseudo-terminal and without any window:
// a stand-in window runs the sequence's timers in real time. What went over the line is read
// back from the head's log.

#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "link/DeviceLink.h"
#include "link/DeviceVersion.h"
#include "link/LogSink.h"
#include "link/RequestList.h"
#include "session/DeviceSession.h"
#include "tests/support/FakeConnectionWindow.h"
#include "tests/support/PanelRequests.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/SimulatedHead.h"
#include "tools/headsim/Checksum.h"

namespace korva {
namespace {

class LinkLog : public CLogSink {
public:
    void Append(const std::string& text) override {
        lines.push_back(text);
        if (lines.size() > 200) lines.pop_front();
    }
    std::deque<std::string> lines;
};

// The real device session with a stand-in for the main window and its event loop, run in real
// time: the line is read whenever it has bytes and the session's deadline fires when it has
// come. Nothing of the session is copied here.
class Panel : public testing::FakeConnectionWindow {
public:
    Panel() : sequence(*this, *this) {
        sequence.SetLogSink(&log);
        sequence.SetPageRequests(requests.InSendingOrder());
    }
    ~Panel() override { sequence.Link().Shutdown(); }

    void ShowOnTicker(const std::string& text, int background) override {
        FakeConnectionWindow::ShowOnTicker(text, background);
        if (text == "Laser not responding!") ++connectionErrors;
    }

    // Runs the event loop until the condition holds or the time is up: it sleeps until the
    // watched line has bytes or the armed deadline comes, as the panel's own loop does.
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        const auto until =
            SteadyNow() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (!done()) {
            const LinkTime now = SteadyNow();
            if (now > until) return false;
            const LinkTime wake = std::min(until, deadline);
            const auto waitMs =
                std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count() + 1;
            pollfd line{watched ? watched->Descriptor() : -1,
                        static_cast<short>(POLLIN | (writable ? POLLOUT : 0)), 0};
            ::poll(&line, 1, static_cast<int>(std::min<long long>(waitMs, 1000)));
            if (watched && (line.revents & (POLLIN | POLLHUP | POLLERR)) != 0)
                sequence.OnReadable();
            if (watched && writable && (line.revents & POLLOUT) != 0) sequence.OnWritable();
            if (deadline != kNever && SteadyNow() >= deadline) sequence.OnDeadline();
        }
        return true;
    }

    testing::PanelRequests requests;
    DeviceSession sequence;
    LinkLog log;
    int connectionErrors = 0;
};

int CountOf(const std::vector<std::string>& lines, const std::string& wanted) {
    int n = 0;
    for (const std::string& l : lines) n += l == wanted ? 1 : 0;
    return n;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += "  [" + l + "]\n";
    return all;
}

struct Variant {
    const char* name;
    std::vector<std::string> headOptions;
    std::vector<std::string> negotiation;  // what the panel sends before "/REMOTE+"
    bool checksums;                        // the lines from "/REMOTE+" on carry a checksum
    std::string laserVersion;
    std::string levelWord;  // the level command that coalesces on this head
    std::string otherWord;  // the one that does not, where the panel sends it at all
};

void PrintTo(const Variant& v, std::ostream* os) {
    *os << v.name;
}

class OnlineSequence : public ::testing::TestWithParam<Variant> {};

TEST_P(OnlineSequence, NegotiatesGoesRemoteSendsTheBurstAndPolls) {
    const Variant& v = GetParam();
    const testing::ScratchDir dir(std::string("korva-online-") + v.name);
    ASSERT_FALSE(dir.Path().empty());
    testing::SimulatedHead head(dir.Path(), v.headOptions);
    ASSERT_TRUE(head.Started());
    auto Traffic = [&](const std::string& direction) {
        return direction == "RX" ? head.Received() : head.Sent();
    };

    Panel panel;
    panel.sequence.OnPortChoice(head.Link());
    ASSERT_TRUE(panel.sequence.Link().IsOpen()) << panel.sequence.Link().LastOpenError();
    ASSERT_TRUE(panel.RunUntil([&] { return panel.sequence.IsOnline(); }, 10))
        << "never went online";
    EXPECT_EQ(panel.sequence.Link().ChecksumMode(), v.checksums);

    // Three status polls after the burst: the first poll brings "?WORK" along.
    auto polls = [&] {
        return CountOf(Traffic("RX"),
                       v.checksums ? headsim::WithChecksum("?STAT") : std::string("?STAT"));
    };
    ASSERT_TRUE(panel.RunUntil([&] { return polls() >= 4; }, 15));
    EXPECT_EQ(panel.sequence.Version().laserVersion, v.laserVersion);

    // The operator drags the level slider three times while the line is busy.
    for (const char* value : {" 10", " 20", " 30"})
        panel.requests.status.SetCommand(v.levelWord + value);
    // Commands of the other word are not coalesced on this head.
    if (!v.otherWord.empty())
        for (const char* value : {" 40", " 50"})
            panel.requests.status.SetCommand(v.otherWord + value);
    const std::string lastAnswer =
        (v.otherWord.empty() ? v.levelWord + " 30" : v.otherWord + " 50") + " ACK";
    ASSERT_TRUE(panel.RunUntil([&] { return CountOf(Traffic("TX"), lastAnswer) > 0; }, 10))
        << Joined(Traffic("RX"));
    EXPECT_EQ(panel.connectionErrors, 0);
    EXPECT_EQ(head.Process().Stop(SIGTERM), 0);

    // What the head received, checksums verified and taken off.
    std::vector<std::string> received = Traffic("RX");
    ASSERT_GE(received.size(), v.negotiation.size()) << Joined(received);
    std::vector<std::string> commands;
    for (size_t i = 0; i < received.size(); ++i) {
        if (i < v.negotiation.size()) {
            EXPECT_EQ(received[i], v.negotiation[i]);
            continue;
        }
        std::string command = received[i];
        if (v.checksums) {
            EXPECT_TRUE(headsim::SplitChecked(received[i], command))
                << "not checksummed: " << received[i];
        }
        commands.push_back(command);
    }
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.front(), "/REMOTE+");

    // The burst in its order; status polls ("?STAT", "?WORK") may come in between, because
    // the status request outranks the later requests of the set.
    const std::vector<std::string> burst = {
        "?VER RV1.1 MLV1.0", "?STAT",    "?LEV",     "?BL",      "?GAIN",    "?WD",     "?TIMR T0",
        "?TIMR T1",          "?TIMR T2", "?TIMR T3", "?TIMR T4", "?TIMR T5", "?TIMR T6"};
    size_t next = 0;
    size_t firstPoll = 0, firstWork = 0;
    for (size_t i = 1; i < commands.size() && next < burst.size(); ++i) {
        if (commands[i] == burst[next]) {
            ++next;
        } else {
            ASSERT_TRUE(next >= 2 && (commands[i] == "?STAT" || commands[i] == "?WORK"))
                << "unexpected " << commands[i] << " in the burst:\n"
                << Joined(commands);
        }
    }
    EXPECT_EQ(next, burst.size()) << Joined(commands);
    for (size_t i = 0, stats = 0; i < commands.size(); ++i) {
        if (commands[i] == "?STAT" && ++stats == 2 && firstPoll == 0) firstPoll = i;
        if (commands[i] == "?WORK" && firstWork == 0) firstWork = i;
    }
    ASSERT_GT(firstPoll, 0u) << Joined(commands);
    EXPECT_EQ(firstWork, firstPoll + 1) << "the first poll brings the hours report along\n"
                                        << Joined(commands);
    EXPECT_EQ(CountOf(commands, "?WORK"), 1) << "the next hours report is 29 polls away";

    // Coalescing: the first level command may go at once when the line is free, and then waits
    // for its acknowledgement; of the two behind it only the last left the request's queue. The
    // commands of the other word all went.
    EXPECT_LE(CountOf(commands, v.levelWord + " 10"), 1) << Joined(commands);
    EXPECT_EQ(CountOf(commands, v.levelWord + " 20"), 0);
    EXPECT_EQ(CountOf(commands, v.levelWord + " 30"), 1);
    if (!v.otherWord.empty()) {
        EXPECT_EQ(CountOf(commands, v.otherWord + " 40"), 1);
        EXPECT_EQ(CountOf(commands, v.otherWord + " 50"), 1);
    }
    std::vector<std::string> sent = Traffic("TX");
    EXPECT_EQ(CountOf(sent, v.levelWord + " 30 ACK"), 1) << Joined(sent);
}

INSTANTIATE_TEST_SUITE_P(
    Heads, OnlineSequence,
    ::testing::Values(
        // "?CHK- ACK": the panel asks for checksums with "!CHK+", then checks every line.
        Variant{"Negotiated", {}, {"?CHK", "!CHK+"}, true, "4.2", "!LEV", "!RUN"},
        // The head insists: its "ERR" to the unchecked "?CHK" switches checksums on.
        Variant{"HeadWantsChecksums",
                {"--want-checksums", "--laser-version", "4.1"},
                {"?CHK"},
                true,
                "4.1",
                "!RUN",
                ""},
        // "?CHK- ERR": the line stays unchecked.
        Variant{"ChecksumsRefused", {"--checksums-off"}, {"?CHK"}, false, "4.2", "!LEV", "!RUN"}),
    [](const ::testing::TestParamInfo<Variant>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korva
