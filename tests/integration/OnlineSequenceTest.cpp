// The device link, the request list and the online set of requests against the simulated head,
// over a real pseudo-terminal and without any window. A small pump plays the main window's
// timers: link tick every 50 ms (counter 0..1000 in steps of 100), command pump, request tick
// and receive dispatch every 100 ms. What went over the line is read back from the head's log.

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "link/CommandTarget.h"
#include "link/DeviceLink.h"
#include "link/DeviceVersion.h"
#include "link/LogSink.h"
#include "link/Notifications.h"
#include "link/RequestList.h"
#include "link/RequestSet.h"
#include "tests/support/HeadsimProcess.h"
#include "tools/headsim/Checksum.h"

namespace korva {
namespace {

// Stands in for the main window's message queue: notifications wait here until the pump
// handles them, as posted messages would.
class NotificationQueue : public CommandTarget {
public:
    void PostCommand(int id) override { pending.push_back(id); }
    void SendCommand(int id) override { pending.push_back(id); }
    std::deque<int> pending;
};

class LinkLog : public CLogSink {
public:
    void Append(const std::string& text) override {
        lines.push_back(text);
        if (lines.size() > 200) lines.pop_front();
    }
    std::deque<std::string> lines;
};

// The requests and the connection steps of the main window, reduced to what reaches the line.
class Panel {
public:
    Panel() {
        for (CRequest* r : requests.All()) r->SetOwner(&window);
        link.SetLogSink(&log);
    }

    bool Connect(const std::string& port) {
        if (!link.Connect(port)) return false;
        link.SetChecksumMode(false);
        // Checksum phase.
        list.ClearAll();
        requests.RegisterChecksumPhase(list, true);
        counter = 0;
        return true;
    }

    // One 50 ms link tick; every second one also runs the 100 ms timers.
    void Step() {
        counter += 100;
        if (counter > 1000) counter = 0;
        link.Tick();
        if (++steps % 2 != 0) return;
        std::string command, coalescingKey, acknowledgeKey;
        bool expectsAcknowledge = false;
        if (list.NextActiveCommand(command, coalescingKey, expectsAcknowledge, acknowledgeKey))
            link.QueueSend(command, coalescingKey, expectsAcknowledge, acknowledgeKey);
        list.BroadcastTick(counter);
        std::string line;
        if (link.TakeReceived(line) && !line.empty()) list.BroadcastReply(line);
        HandleNotifications();
    }

    // Steps in real time until the condition holds or the time is up.
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            Step();
        }
        return true;
    }

    void HandleNotifications() {
        while (!window.pending.empty()) {
            int id = window.pending.front();
            window.pending.pop_front();
            if (id == notify::kChecksumDone) {
                link.SetChecksumMode(checksum.UseChecksum());
                link.QueueSend("/REMOTE+", "/REMOTE", true, "/REMOTE+");
            } else if (id == notify::kRemoteAnswer && !online) {
                RegisterOnlineSet();
            } else if (id == notify::kErrorText) {
                std::string text = error.TakeErrorText();
                if (text == "Connection-Error") ++connectionErrors;
            } else if (id == notify::kVersionAnswer) {
                versionAnswers++;
            }
        }
    }

    void RegisterOnlineSet() {
        list.ClearAll();
        requests.RegisterOnline(list);
        counter = 0;
        online = true;
    }

    NotificationQueue window;
    LinkLog log;
    CDeviceLink link;
    CRequestList list;
    CRequestSet requests;
    CErrorRequest& error = requests.error;
    CChecksumRequest& checksum = requests.checksum;
    CStatusRequest& status = requests.status;
    int counter = 0;
    long steps = 0;
    bool online = false;
    int connectionErrors = 0;
    int versionAnswers = 0;
};

std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The lines the head logged in one direction ("RX" or "TX"), unescaped, in order.
std::vector<std::string> Traffic(const std::string& path, const std::string& direction) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    const std::string marker = " " + direction + " ";
    while (std::getline(in, line)) {
        size_t at = line.find(marker);
        // The stamp is "yyyy-mm-dd hh:mm:ss.mmm": the direction follows at column 23.
        if (at == 23) lines.push_back(Unescape(line.substr(at + marker.size())));
    }
    return lines;
}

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

class OnlineSequence : public ::testing::TestWithParam<Variant> {
protected:
    void SetUp() override { DeviceVersion::ResetToDefaults(); }
    void TearDown() override { DeviceVersion::ResetToDefaults(); }
};

TEST_P(OnlineSequence, NegotiatesGoesRemoteSendsTheBurstAndPolls) {
    const Variant& v = GetParam();
    const std::string logPath =
        ::testing::TempDir() + "korva-online-" + v.name + "-" + std::to_string(::getpid()) + ".log";
    ::unlink(logPath.c_str());
    std::vector<std::string> args = {"--log", logPath};
    args.insert(args.end(), v.headOptions.begin(), v.headOptions.end());
    testing::HeadsimProcess head(args);
    ASSERT_FALSE(head.Path().empty());

    Panel panel;
    ASSERT_TRUE(panel.Connect(head.Path())) << panel.link.LastOpenError();
    ASSERT_TRUE(panel.RunUntil([&] { return panel.online; }, 10)) << "never went online";
    EXPECT_EQ(panel.link.ChecksumMode(), v.checksums);

    // Three status polls after the burst: the first poll brings "?WORK" along.
    auto polls = [&] {
        return CountOf(Traffic(logPath, "RX"),
                       v.checksums ? headsim::WithChecksum("?STAT") : std::string("?STAT"));
    };
    ASSERT_TRUE(panel.RunUntil([&] { return polls() >= 4 && panel.versionAnswers > 0; }, 15));
    EXPECT_EQ(DeviceVersion::Current().laserVersion, v.laserVersion);

    // The operator drags the level slider three times before the pump runs again.
    for (const char* value : {" 10", " 20", " 30"}) panel.status.SetCommand(v.levelWord + value);
    // Commands of the other word are not coalesced on this head.
    if (!v.otherWord.empty())
        for (const char* value : {" 40", " 50"}) panel.status.SetCommand(v.otherWord + value);
    const std::string lastAnswer =
        (v.otherWord.empty() ? v.levelWord + " 30" : v.otherWord + " 50") + " ACK";
    ASSERT_TRUE(panel.RunUntil([&] { return CountOf(Traffic(logPath, "TX"), lastAnswer) > 0; }, 10))
        << Joined(Traffic(logPath, "RX"));
    EXPECT_EQ(panel.connectionErrors, 0);
    EXPECT_EQ(head.Stop(SIGTERM), 0);

    // What the head received, checksums verified and taken off.
    std::vector<std::string> received = Traffic(logPath, "RX");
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

    // Coalescing: only the last of the three level commands left the request's queue; the
    // commands of the other word all went.
    EXPECT_EQ(CountOf(commands, v.levelWord + " 10"), 0) << Joined(commands);
    EXPECT_EQ(CountOf(commands, v.levelWord + " 20"), 0);
    EXPECT_EQ(CountOf(commands, v.levelWord + " 30"), 1);
    if (!v.otherWord.empty()) {
        EXPECT_EQ(CountOf(commands, v.otherWord + " 40"), 1);
        EXPECT_EQ(CountOf(commands, v.otherWord + " 50"), 1);
    }
    std::vector<std::string> sent = Traffic(logPath, "TX");
    EXPECT_EQ(CountOf(sent, v.levelWord + " 30 ACK"), 1) << Joined(sent);
    ::unlink(logPath.c_str());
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
