// The request model: command queue coalescing, the request's own queue and default command,
// and the request list's priority, broadcasting and numbering.

#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <list>
#include <string>
#include <vector>

#include "link/Command.h"
#include "link/CommandQueue.h"
#include "link/Request.h"
#include "link/RequestList.h"

namespace korva {
namespace {

// A request that records what the list did to it into a log shared by several probes.
class ProbeRequest : public CRequest {
public:
    // The request's default command is its own name, so a drained list shows by its text which
    // request supplied a default. A null log turns every recorded event into a no-op.
    ProbeRequest(std::string name, std::vector<std::string>* log = nullptr)
        : name_(std::move(name)), log_(log) {
        SetCommand(name_);
    }
    void OnReply(const std::string& line) override { Record("reply " + line); }
    void OnTick(int counter) override { Record("tick " + std::to_string(counter)); }
    void Reset() override { Record("reset"); }

private:
    // The name prefix lets probes that share one log show both who was reached and in which order.
    void Record(const std::string& what) {
        if (log_) log_->push_back(name_ + ": " + what);
    }
    std::string name_;
    std::vector<std::string>* log_;
};

// Flattens a snapshot into command texts, head first, so that a queue's order and contents compare
// against a plain vector.
std::vector<std::string> Commands(const CCommandQueue& queue) {
    std::vector<std::string> out;
    for (const auto& entry : queue.Snapshot()) out.push_back(entry->text);
    return out;
}

// Every command the pump would take from the list, until nothing is active.
std::vector<std::string> Drain(CRequestList& list) {
    // The output lists commands in the order the list handed them out, so priority shows as
    // sequence.
    std::vector<std::string> sent;
    Command c;
    while (list.NextActiveCommand(c)) {
        sent.push_back(c.text);
        // The cap stops a request that stays active forever from hanging the test. The loop ends
        // with 51 entries, which fails any shorter expectation.
        if (sent.size() > 50) break;  // a request that never deactivates
    }
    return sent;
}

// --- CCommandQueue::Enqueue --------------------------------------------------------------

struct EnqueueCase {
    const char* name;
    // These are enqueued in order before the case's own command, so that command meets a queue
    // already holding them.
    std::vector<std::pair<std::string, std::string>> queued;  // command, coalescing key
    std::string command, key;
    std::vector<std::string> expected;
    // Judging by the cases, this is -1 when an existing entry was replaced in place, and otherwise
    // the queue's count after the append. For example, one queued entry plus an append gives 2.
    int expectedResult;
    // Failure messages and parameter names show the case name instead of a byte dump of the
    // struct.
    friend void PrintTo(const EnqueueCase& c, std::ostream* os) { *os << c.name; }
};

class EnqueueTest : public ::testing::TestWithParam<EnqueueCase> {};

// Checking the count as well as the texts proves that a replacement leaves the length unchanged
// instead of adding an entry.
TEST_P(EnqueueTest, ReplacesFirstMatchInPlaceOrAppends) {
    const EnqueueCase& c = GetParam();
    CCommandQueue queue;
    for (const auto& [command, key] : c.queued) queue.Enqueue(Command(command).CoalescedBy(key));
    EXPECT_EQ(queue.Enqueue(Command(c.command).CoalescedBy(c.key)), c.expectedResult);
    EXPECT_EQ(Commands(queue), c.expected);
    EXPECT_EQ(queue.Count(), static_cast<int>(c.expected.size()));
}

// Matching tests whether the queued text contains the key. With key "!LEV", "!LEV 60" is replaced
// while "?LEV" is not. With key "!RUN", only the first of "!RUN 10" and "!RUN 20", counted from
// the head, is replaced. An empty key never replaces anything.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnqueueTest,
    ::testing::Values(
        EnqueueCase{"NewerLevelTakesTheOlderOnesPlace",
                    {{"?STAT", ""}, {"!RUN 10", "!RUN"}, {"?LEV", ""}},
                    "!RUN 50",
                    "!RUN",
                    {"?STAT", "!RUN 50", "?LEV"},
                    -1},
        EnqueueCase{"EmptyKeyNeverReplacesEvenAnIdenticalCommand",
                    {{"?STAT", ""}},
                    "?STAT",
                    "",
                    {"?STAT", "?STAT"},
                    2},
        EnqueueCase{"OnlyTheFirstMatchFromTheHeadIsReplaced",
                    {{"!RUN 10", ""}, {"!RUN 20", ""}},
                    "!RUN 30",
                    "!RUN",
                    {"!RUN 30", "!RUN 20"},
                    -1},
        EnqueueCase{"KeyIsASubstringTestNotEquality",
                    {{"?LEV", ""}, {"!LEV 60", ""}},
                    "!LEV 70",
                    "!LEV",
                    {"?LEV", "!LEV 70"},
                    -1},
        EnqueueCase{
            "KeyWithoutMatchAppends", {{"?STAT", ""}}, "!RUN 5", "!RUN", {"?STAT", "!RUN 5"}, 2},
        EnqueueCase{"IntoAnEmptyQueue", {}, "?WORK", "?WORK", {"?WORK"}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A held entry keeps its old text and acknowledge key after a newer command replaced it. This
// shows that the queue installs a new entry and leaves the held one untouched.
TEST(CommandQueue, EntryHeldOutsideStaysValidAfterReplacementAndTake) {
    CCommandQueue queue;
    queue.Enqueue(Command("!RUN 10", "!RUN", true, "!RUN 10"));
    const CommandEntryPtr held = queue.Snapshot().front();

    queue.Enqueue(Command("!RUN 90", "!RUN", true, "!RUN 90"));
    ASSERT_EQ(Commands(queue), std::vector<std::string>{"!RUN 90"});
    EXPECT_EQ(held->text, "!RUN 10");
    EXPECT_EQ(held->acknowledgeKey, "!RUN 10");

    Command t;
    // TakeHead copies all four fields of the head entry and removes it, leaving the queue empty.
    ASSERT_TRUE(queue.TakeHead(t));
    EXPECT_EQ(t.text, "!RUN 90");
    EXPECT_EQ(t.coalescingKey, "!RUN");
    EXPECT_EQ(t.acknowledgeKey, "!RUN 90");
    EXPECT_TRUE(t.expectsAcknowledge);
    // The second take finds nothing and returns false. The next assertion checks that the output
    // still holds the previous command.
    EXPECT_FALSE(queue.TakeHead(t));
    EXPECT_EQ(t, Command("!RUN 90", "!RUN", true, "!RUN 90"))
        << "a failed take leaves the output alone";
}

// --- CRequest ------------------------------------------------------------------------------

TEST(Request, QueuedCommandsComeBeforeTheDefaultWithTheirOwnSettings) {
    // With an empty key and the flag set, the acknowledge key falls back to the default command
    // "?BL", as the second NextCommand shows.
    ProbeRequest request("?BL");
    request.SetAcknowledge(true, "");
    // The third argument becomes the queued command's acknowledge key. The acknowledge flag comes
    // from the request, not from the call.
    request.Send("!BLL 12", "!BLL", "!BLL");

    EXPECT_TRUE(request.IsActive());
    // Queued commands are served before the default one, each with the settings it was queued
    // with.
    Command t = request.NextCommand();
    EXPECT_EQ(t.text, "!BLL 12");
    EXPECT_EQ(t.coalescingKey, "!BLL");
    EXPECT_EQ(t.acknowledgeKey, "!BLL");
    EXPECT_TRUE(t.expectsAcknowledge) << "Send passes the request's own acknowledge flag";

    // Once the queue is empty, the default command follows with an empty coalescing key.
    t = request.NextCommand();
    EXPECT_EQ(t.text, "?BL");
    EXPECT_EQ(t.coalescingKey, "");
    EXPECT_EQ(t.acknowledgeKey, "?BL");
    EXPECT_TRUE(t.expectsAcknowledge);
}

// expectedKey is what AcknowledgeKey() should return after SetAcknowledge(flag, key) on a request
// whose command is "?BL".
struct AcknowledgeCase {
    bool flag;
    std::string key;
    std::string expectedKey;
    friend void PrintTo(const AcknowledgeCase& c, std::ostream* os) {
        *os << (c.flag ? "true" : "false") << ", \"" << c.key << "\"";
    }
};

class SetAcknowledgeTest : public ::testing::TestWithParam<AcknowledgeCase> {};

// An empty key takes the command text only when the flag is set: (true, "") gives "?BL", and
// (false, "") stays "". A non-empty key is kept whatever the flag.
TEST_P(SetAcknowledgeTest, EmptyKeyWithFlagTakesTheCommandText) {
    ProbeRequest request("?BL");
    request.SetAcknowledge(GetParam().flag, GetParam().key);
    EXPECT_EQ(request.ExpectsAcknowledge(), GetParam().flag);
    EXPECT_EQ(request.AcknowledgeKey(), GetParam().expectedKey);
}

INSTANTIATE_TEST_SUITE_P(Cases, SetAcknowledgeTest,
                         ::testing::Values(AcknowledgeCase{true, "", "?BL"},
                                           AcknowledgeCase{false, "", ""},
                                           AcknowledgeCase{true, "BL", "BL"},
                                           AcknowledgeCase{false, "?VER", "?VER"}));

// --- CRequestList priority ------------------------------------------------------------------

struct PriorityCase {
    const char* name;
    // Runs after both probes are registered, so each case arranges activity on a list that already
    // holds them.
    std::function<void(ProbeRequest& first, ProbeRequest& second)> setup;
    std::vector<std::string> expected;
    friend void PrintTo(const PriorityCase& c, std::ostream* os) { *os << c.name; }
};

class PriorityTest : public ::testing::TestWithParam<PriorityCase> {};

// "first" is registered before "second". The checks after Drain show that serving a request until
// its queue is empty also deactivates it.
TEST_P(PriorityTest, PumpServesEarliestActiveUntilItsQueueIsEmpty) {
    ProbeRequest first("?FIRST"), second("?SECOND");
    CRequestList list;
    list.Register(&first);
    list.Register(&second);
    GetParam().setup(first, second);
    EXPECT_EQ(Drain(list), GetParam().expected);
    EXPECT_FALSE(first.IsActive());
    EXPECT_FALSE(second.IsActive());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PriorityTest,
    ::testing::Values(PriorityCase{"ActiveWithEmptyQueueSendsDefaultOnce",
                                   [](ProbeRequest& first, ProbeRequest&) {
                                       // Nothing is queued, so the request sends its default once
                                       // and then goes inactive.
                                       first.SetActive(true);
                                   },
                                   {"?FIRST"}},
                      PriorityCase{"QueuedBatchIsSentInOrderWithoutTheDefault",
                                   [](ProbeRequest& first, ProbeRequest&) {
                                       // Send alone makes the request active, and the three are
                                       // served in order. The default "?FIRST" is not sent after a
                                       // queued batch.
                                       first.Send("A", "");
                                       first.Send("B", "");
                                       first.Send("C", "");
                                   },
                                   {"A", "B", "C"}},
                      PriorityCase{"EarlierRegisteredWinsWhateverTheActivationOrder",
                                   [](ProbeRequest& first, ProbeRequest& second) {
                                       // "second" becomes active first, yet "F1" goes ahead of it
                                       // because priority follows registration order. "second"
                                       // then runs until its queue is empty.
                                       second.Send("S1", "");
                                       second.Send("S2", "");
                                       first.Send("F1", "");
                                   },
                                   {"F1", "S1", "S2"}},
                      PriorityCase{"QueuedCommandsOfAnInactiveRequestWait",
                                   [](ProbeRequest& first, ProbeRequest& second) {
                                       // QueueCommand does not activate, so "F1" stays queued and
                                       // only the active request's default is sent.
                                       first.QueueCommand(Command("F1"));
                                       second.SetActive(true);
                                   },
                                   {"?SECOND"}},
                      PriorityCase{"NothingActive", [](ProbeRequest&, ProbeRequest&) {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- CRequestList bookkeeping ---------------------------------------------------------------

TEST(RequestList, SerialsContinueAcrossClearAllAndRestartOnlyOnRequest) {
    // Register returns a serial number that ClearAll does not reset. After 1 and 2 and two clears,
    // the next serial is 3. Only RestartNumbering starts again at 1.
    ProbeRequest a("A"), b("B");
    CRequestList list;
    list.ClearAll();  // on an empty list: nothing happens
    EXPECT_EQ(list.Count(), 0);

    EXPECT_EQ(list.Register(&a), 1);
    EXPECT_EQ(list.Register(&b), 2);
    EXPECT_EQ(b.RegistrationNumber(), 2);
    list.ClearAll();
    EXPECT_EQ(list.Count(), 0);
    list.ClearAll();
    EXPECT_EQ(list.Register(&a), 3);
    // A null request gets -1 and is not counted, so Count stays at 1.
    EXPECT_EQ(list.Register(nullptr), -1);
    EXPECT_EQ(list.Count(), 1);

    list.RestartNumbering();
    EXPECT_EQ(list.Register(&b), 1);
}

// b is registered before a, so every broadcast and reset reaches B first.
TEST(RequestList, BroadcastsAndResetsReachEveryRequestInRegistrationOrder) {
    std::vector<std::string> log;
    ProbeRequest a("A", &log), b("B", &log);
    CRequestList list;
    list.Register(&b);
    list.Register(&a);

    list.BroadcastReply("?STAT 1 ACK");
    list.BroadcastTick(1000);
    a.SetActive(true);
    // ClearAll calls Reset on every registered request, including the active a, before it empties
    // the list.
    list.ClearAll();

    EXPECT_EQ(log,
              (std::vector<std::string>{"B: reply ?STAT 1 ACK", "A: reply ?STAT 1 ACK",
                                        "B: tick 1000", "A: tick 1000", "B: reset", "A: reset"}));
    EXPECT_TRUE(list.Registered().empty());
    EXPECT_TRUE(Drain(list).empty()) << "a cleared list serves no request, active or not";
}

// A reply handler that is told synchronously may reshape the registration (here: clear the list
// and register a new set, which moves the list's storage); the broadcast in progress must neither
// touch freed nodes nor skip the requests it had started with, nor reach the new ones.
class ReshapingRequest : public ProbeRequest {
public:
    ReshapingRequest(CRequestList& list, std::list<ProbeRequest>& newSet,
                     std::vector<std::string>* log)
        : ProbeRequest("X", log), list_(list), newSet_(newSet) {}
    // The reply is recorded first. Clearing the list then resets X and B, and the 16 new probes
    // are registered while the broadcast is still running.
    void OnReply(const std::string& line) override {
        ProbeRequest::OnReply(line);
        list_.ClearAll();
        for (ProbeRequest& request : newSet_) list_.Register(&request);
    }

private:
    CRequestList& list_;
    std::list<ProbeRequest>& newSet_;
};

TEST(RequestList, BroadcastSurvivesAHandlerThatReshapesTheList) {
    std::vector<std::string> log;
    std::list<ProbeRequest> newSet;
    for (int i = 0; i < 16; ++i) newSet.emplace_back("N", &log);
    CRequestList list;
    ReshapingRequest reshaping(list, newSet, &log);
    ProbeRequest after("B", &log);
    list.Register(&reshaping);
    list.Register(&after);

    list.BroadcastReply("L");
    // B still gets the reply after its reset because the broadcast keeps the set it started with.
    // None of the 16 new probes logs a reply.
    EXPECT_EQ(log, (std::vector<std::string>{"X: reply L", "X: reset", "B: reset", "B: reply L"}));
    EXPECT_EQ(list.Count(), 16);
}

}  // namespace
}  // namespace korva
