// The requests that act on the request tick or carry page commands: status polling and
// operation commands, the level request's re-sending, and the timer queries.

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "link/DeviceVersion.h"
#include "link/RequestList.h"
#include "status/LevelRequest.h"
#include "status/StatusRequest.h"
#include "tests/support/RecordedLines.h"
#include "timers/TimerRequest.h"

namespace korva {
namespace {

using testing::RecordedLines;

// One command as the pump took it from the list, flattened so whole sequences compare in one
// EXPECT_EQ; equality checks all four fields, so a wrong key or acknowledgement flag fails a test
// even when the text is right.
struct Sent {
    std::string command, coalescingKey, acknowledgeKey;
    bool expectsAcknowledge = false;
    bool operator==(const Sent& o) const {
        return command == o.command && coalescingKey == o.coalescingKey &&
               acknowledgeKey == o.acknowledgeKey && expectsAcknowledge == o.expectsAcknowledge;
    }
};

// Lets gtest print a Sent inside a failed vector comparison instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Sent& s) {
    return os << "{" << s.command << ", key " << s.coalescingKey << ", ack " << s.expectsAcknowledge
              << " " << s.acknowledgeKey << "}";
}

// What the command pump takes from the list until nothing is active.
std::vector<Sent> Pump(CRequestList& list) {
    std::vector<Sent> sent;
    Command c;
    // Takes commands until NextActiveCommand returns false, which is what ends a pump pass; the
    // vector keeps the order of sending.
    while (list.NextActiveCommand(c)) {
        sent.push_back({c.text, c.coalescingKey, c.acknowledgeKey, c.expectsAcknowledge});
        // Caps the loop so that a request which never stops offering commands shows up as 51
        // entries in the comparison instead of hanging the test.
        if (sent.size() > 50) break;
    }
    return sent;
}

std::vector<std::string> CommandsOf(const std::vector<Sent>& sent) {
    std::vector<std::string> out;
    for (const Sent& s : sent) out.push_back(s.command);
    return out;
}

// A status request of a head whose version is the test's own.
class VersionedTest : public ::testing::Test {
protected:
    // version is declared before request, so it is built first and destroyed last, outliving the
    // pointer handed over here; each derived test sets version.laserVersion before it issues
    // commands.
    VersionedTest() { request.SetDeviceVersion(&version); }
    DeviceVersion version;
    CStatusRequest request;
};

// --- status polling -------------------------------------------------------------------------

TEST(StatusRequest, PollsOnlyAtTheFullCounterAndCoalescesWaitingPolls) {
    CStatusRequest request;
    CRequestList list;
    list.Register(&request);

    // Any counter other than 1000 leaves the request inactive with an empty queue; 0, 100 and 900
    // stand for that.
    for (int counter : {0, 100, 900}) request.OnTick(counter);
    EXPECT_FALSE(request.IsActive());
    EXPECT_EQ(request.OwnQueue().Count(), 0);

    request.OnTick(1000);
    request.OnTick(1000);  // the pump has not taken the first poll yet
    // Two 1000-ticks before one pump give a single ?STAT, because both polls share the coalescing
    // key ?STAT; the ?WORK after it is the hours query of the first poll, with no coalescing key
    // and ?WORK as its acknowledge key.
    EXPECT_EQ(Pump(list), (std::vector<Sent>{{"?STAT", "?STAT", "?STAT", false},
                                             {"?WORK", "", "?WORK", false}}));
}

TEST(StatusRequest, HoursAreAskedWithTheFirstAndEveryThirtiethPollAcrossResets) {
    CStatusRequest request;
    CRequestList list;
    std::vector<int> hoursPolls;
    for (int poll = 0; poll <= 90; ++poll) {
        // The clears at polls 0 and 45 re-register the request as a reconnect would; 45 lies
        // between 30 and 60, so a count that restarted there would put hours at 45 and 75, and the
        // expected 0, 30, 60, 90 shows that the count survives ClearAll.
        if (poll == 0 || poll == 45) {  // a reconnect: the list is cleared and filled again
            list.ClearAll();
            list.Register(&request);
        }
        request.OnTick(1000);
        const auto sent = CommandsOf(Pump(list));
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.front(), "?STAT");
        // A poll counts as an hours poll only when exactly two commands came out and the second is
        // ?WORK.
        if (sent.size() == 2 && sent[1] == "?WORK") hoursPolls.push_back(poll);
    }
    EXPECT_EQ(hoursPolls, (std::vector<int>{0, 30, 60, 90}));
}

TEST(StatusRequest, ResetDropsWaitingCommands) {
    CStatusRequest request;
    request.SetCommand("!OFF");
    request.OnTick(1000);
    // Reset comes after both an operation command and a poll tick and must still leave the
    // request's own queue empty.
    request.Reset();
    EXPECT_EQ(request.OwnQueue().Count(), 0);
}

struct LevelKeyCase {
    const char* name;
    std::string laserVersion;
    std::string command;
    std::string expectedKey;
    friend void PrintTo(const LevelKeyCase& c, std::ostream* os) { *os << c.name; }
};

class StatusCommandTest : public VersionedTest,
                          public ::testing::WithParamInterface<LevelKeyCase> {};

TEST_P(StatusCommandTest, LevelCommandKeyFollowsTheLaserVersion) {
    const LevelKeyCase& c = GetParam();
    version.laserVersion = c.laserVersion;
    CRequestList list;
    list.Register(&request);

    request.SetCommand(c.command);
    // Every case expects an acknowledgement with the whole command text as acknowledge key; only
    // the coalescing key depends on the version.
    EXPECT_EQ(Pump(list), (std::vector<Sent>{{c.command, c.expectedKey, c.command, true}}));
}

// Versions above 4.1 coalesce !LEV, versions of 4.1 or below coalesce !RUN, and mode commands such
// as !STBY get no key. The version is read as a number, so 4.10 counts as 4.1 and keys !RUN, 5
// counts as new, and an unreadable x4.2 is treated as old.
INSTANTIATE_TEST_SUITE_P(
    Versions, StatusCommandTest,
    ::testing::Values(LevelKeyCase{"NewHeadLevel", "4.2", "!LEV 60", "!LEV"},
                      LevelKeyCase{"ExactlyFourOneIsOld", "4.1", "!LEV 60", ""},
                      LevelKeyCase{"OldHeadRun", "4.1", "!RUN 60", "!RUN"},
                      LevelKeyCase{"NewHeadRunIsNotCoalesced", "4.2", "!RUN 60", ""},
                      LevelKeyCase{"TrailingZeroStillFourOne", "4.10", "!RUN 5", "!RUN"},
                      LevelKeyCase{"WholeNumber", "5", "!LEV 5", "!LEV"},
                      LevelKeyCase{"UnreadableVersionIsOld", "x4.2", "!RUN 5", "!RUN"},
                      LevelKeyCase{"ModeCommand", "4.2", "!STBY", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VersionedTest, StatusLevelCommandsKeepOnePlaceAndEmptyOnesAreIgnored) {
    version.laserVersion = "4.2";
    CRequestList list;
    list.Register(&request);

    request.SetCommand("");
    EXPECT_FALSE(request.IsActive());
    request.SetCommand("!LEV 10");
    request.SetCommand("!STBY");
    request.SetCommand("!LEV 20");
    // The three !LEV commands share one place, the first one's, which ends up holding the last
    // text: !LEV 30 still goes out ahead of !STBY, and !LEV 10 and !LEV 20 are never sent.
    request.SetCommand("!LEV 30");
    EXPECT_EQ(CommandsOf(Pump(list)), (std::vector<std::string>{"!LEV 30", "!STBY"}));
    EXPECT_EQ(request.CommandText(), "?STAT") << "operation commands never become the poll";
}

// --- level request --------------------------------------------------------------------------

// A script of events: 'A' the answer ("?LEV 50 ACK"), 'e' a refusal ("?LEV ERR"), 'o' an
// unrelated line, 't' a 1000-tick,
// 'p' a tick at another counter value. After every tick the pump runs; the result lists the
// commands it sent at each 't'.
std::vector<std::string> RunScript(CLevelRequest& request, CRequestList& list,
                                   const std::string& script) {
    std::vector<std::string> sends;
    for (char event : script) {
        if (event == 'A') request.OnReply("?LEV 50 ACK");
        if (event == 'e') request.OnReply("?LEV ERR");
        if (event == 'o') request.OnReply("?STAT 3 ACK");
        if (event == 'p') request.OnTick(500);
        if (event == 't') {
            request.OnTick(1000);
            const auto sent = CommandsOf(Pump(list));
            // A tick whose pump sent nothing is recorded as a dash, so the result has one entry
            // per 't' and its position gives the tick.
            sends.push_back(sent.empty() ? "-" : sent.front());
        }
    }
    return sends;
}

// One script with the command expected at each 't' and whether the request still waits for an
// answer at the end.
struct RetryCase {
    const char* name;
    std::string script;
    std::vector<std::string> sendsAtTicks;
    bool stillAwaiting;
    friend void PrintTo(const RetryCase& c, std::ostream* os) { *os << c.name; }
};

class LevelRetryTest : public ::testing::TestWithParam<RetryCase> {};

TEST_P(LevelRetryTest, ResendsFromTheThirdTickUntilAnAnswerStands) {
    CLevelRequest request;
    CRequestList list;
    list.Register(&request);
    request.SetCommand("!MODUL");
    // The first send starts the wait; the scripts count their ticks from this point.
    ASSERT_EQ(CommandsOf(Pump(list)), std::vector<std::string>{"!MODUL"});

    EXPECT_EQ(RunScript(request, list, GetParam().script), GetParam().sendsAtTicks);
    EXPECT_EQ(request.AwaitingReply(), GetParam().stillAwaiting);
}

// In SilentHeadWithoutEnd the first two 1000-ticks are quiet and every later one resends !MODUL.
// In tttAtt the third tick resends, the answer follows, and the remaining ticks are quiet with the
// wait over. An unrelated line after an answer undoes it, while a refusal neither counts as an
// answer nor undoes one.
INSTANTIATE_TEST_SUITE_P(
    Scripts, LevelRetryTest,
    ::testing::Values(
        RetryCase{"SilentHeadWithoutEnd",
                  "tttttt",
                  {"-", "-", "!MODUL", "!MODUL", "!MODUL", "!MODUL"},
                  true},
        RetryCase{"OtherTicksDoNotCount", "pppptt", {"-", "-"}, true},
        RetryCase{"AnswerEndsTheWait", "Atttt", {"-", "-", "-", "-"}, false},
        RetryCase{"AnswerAfterResendsEndsThem", "tttAtt", {"-", "-", "!MODUL", "-", "-"}, false},
        RetryCase{"OtherLineAfterAnswerCancelsIt", "Aottt", {"-", "-", "!MODUL"}, true},
        RetryCase{"RefusalIsNoAnswer", "ettt", {"-", "-", "!MODUL"}, true},
        RetryCase{"RefusalDoesNotCancelAnAnswer", "Aettt", {"-", "-", "-"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct LevelLineCase {
    const char* name;
    std::string line;
    bool accepted;
    friend void PrintTo(const LevelLineCase& c, std::ostream* os) { *os << c.name; }
};

class LevelReplyTest : public ::testing::TestWithParam<LevelLineCase> {};

// Only a level answer or a !MODUL or !FIXED line carrying ACK is accepted; an accepted line sets
// ReplySeen and is handed on unchanged, a rejected one reaches the owner not at all, and ACK ?LEV
// 50 shows that an ACK ahead of the level word does not count.
TEST_P(LevelReplyTest, AcceptsAcknowledgedLevelAndBeamModeLines) {
    CLevelRequest request;
    RecordedLines owner;
    request.SetLineHandler(owner.Handler());
    request.OnReply(GetParam().line);
    EXPECT_EQ(request.ReplySeen(), GetParam().accepted);
    EXPECT_EQ(owner.Count(), GetParam().accepted ? 1 : 0);
    EXPECT_EQ(owner.Last(), GetParam().accepted ? GetParam().line : "");
}

INSTANTIATE_TEST_SUITE_P(Lines, LevelReplyTest,
                         ::testing::Values(LevelLineCase{"Level", "?LEV 50 ACK", true},
                                           LevelLineCase{"AckBeforeLevelWord", "ACK ?LEV 50",
                                                         false},
                                           LevelLineCase{"LevelRefused", "?LEV ERR", false},
                                           LevelLineCase{"Modulated", "!MODUL ACK", true},
                                           LevelLineCase{"Fixed", "!FIXED ACK", true},
                                           LevelLineCase{"FixedRefused", "!FIXED ERR", false},
                                           LevelLineCase{"Other", "?STAT 3 ACK", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LevelRequest, NotAwaitingIgnoresAnswers) {
    CLevelRequest request;
    RecordedLines owner;
    request.SetLineHandler(owner.Handler());
    request.OnReply("?LEV 50 ACK");
    request.OnTick(1000);
    ASSERT_FALSE(request.AwaitingReply());
    // The answer and the tick have ended the wait; what the first answer handed on is cleared so
    // that only the next line is checked.
    owner.lines.clear();

    request.OnReply("?LEV 60 ACK");
    EXPECT_TRUE(owner.lines.empty());
}

TEST(LevelRequest, BeamModeCommandStaysDefaultUntilTheListIsCleared) {
    CLevelRequest request;
    CRequestList list;
    list.Register(&request);

    // !OFF is not one of this request's commands, so it neither activates the request nor replaces
    // the ?LEV default.
    request.SetCommand("!OFF");  // not a level-request command
    EXPECT_FALSE(request.IsActive());
    EXPECT_EQ(request.CommandText(), "?LEV");

    request.SetCommand("!FIXED");
    EXPECT_EQ(CommandsOf(Pump(list)), std::vector<std::string>{"!FIXED"});
    // Re-activating sends the beam-mode command again, not ?LEV, because it stays the command text
    // until the list is cleared.
    request.SetActive(true);  // a re-send, or the next connection's activation
    EXPECT_EQ(CommandsOf(Pump(list)), std::vector<std::string>{"!FIXED"});

    list.ClearAll();
    EXPECT_EQ(request.CommandText(), "?LEV");
    // ClearAll puts back the ?LEV command text but leaves the wait for an answer in place.
    EXPECT_TRUE(request.AwaitingReply()) << "Reset restores only the command";
}

// --- timer request --------------------------------------------------------------------------

TEST(TimerRequest, QueriesAllSevenTimersEachAcknowledgedByItself) {
    CTimerRequest request;
    CRequestList list;
    list.Register(&request);
    request.QueueTimerQueries();

    std::vector<Sent> expected;
    // T0 to T6: each query has no coalescing key, expects an acknowledgement and uses its own text
    // as acknowledge key.
    for (int t = 0; t < 7; ++t) {
        const std::string query = "?TIMR T" + std::to_string(t);
        expected.push_back({query, "", query, true});
    }
    EXPECT_EQ(Pump(list), expected) << "the default command is not sent after the batch";
}

TEST(TimerRequest, ClearingTheListTellsThePageOfTheReset) {
    CTimerRequest request;
    int resets = 0;
    request.SetResetHandler([&resets] { ++resets; });
    CRequestList list;
    list.Register(&request);

    // ClearAll resets the registered timer request, which calls the handler set above once.
    list.ClearAll();
    EXPECT_EQ(resets, 1);
}

}  // namespace
}  // namespace korva
