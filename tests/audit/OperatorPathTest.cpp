// The operator path: a request's operator command is heard by its gate before it is queued, a
// poll never is, and a head hands every page request's operator commands to its recorder,
// with its own name, including requests a page made after the head.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "head/Head.h"
#include "status/LevelRequest.h"
#include "status/StatusRequest.h"
#include "tests/support/IdleSessionHost.h"

namespace korva {
namespace {

using Heard = std::vector<std::pair<std::string, std::string>>;

TEST(OperatorPath, GateHearsTheCommandBeforeItIsQueuedAndNeverThePolls) {
    CStatusRequest request;
    Heard heard;
    int queuedWhenHeard = -1;
    request.SetOperatorGate([&](const std::string& action, const std::string& command) {
        heard.emplace_back(action, command);
        queuedWhenHeard = request.OwnQueue().Count();
    });
    // The request's own polls, a mode change reported by the head, and a plain Send: not the
    // operator's.
    for (int tick = 0; tick < 40; ++tick) request.OnTick(1000);
    request.OnReply("?STAT 1 2 3");
    request.Send("?LEV", "?LEV");
    ASSERT_FALSE(request.OwnQueue().Empty());
    EXPECT_TRUE(heard.empty());

    request.ClearQueue();
    request.OperatorSetCommand("mode", "!SLEEP");
    EXPECT_EQ(heard, (Heard{{"mode", "!SLEEP"}}));
    EXPECT_EQ(queuedWhenHeard, 0);
    const Command queued = request.NextCommand();
    EXPECT_EQ(queued.text, "!SLEEP");
    EXPECT_TRUE(queued.expectsAcknowledge);

    request.OperatorSend("level", "!LEV 40", "!LEV", "!LEV");
    request.OperatorQueue("clock", Command("/DATE 17.12.26").AwaitingAcknowledge("/DATE"));
    EXPECT_EQ(heard,
              (Heard{{"mode", "!SLEEP"}, {"level", "!LEV 40"}, {"clock", "/DATE 17.12.26"}}));
    EXPECT_EQ(request.OwnQueue().Count(), 2);
}

TEST(OperatorPath, HeadRecordsEveryPageRequestsOperatorCommandsUnderItsName) {
    testing::IdleSessionHost host;
    Head head("Stage left", host);
    std::vector<std::pair<std::string, OperatorAction>> recorded;
    head.SetOperatorRecorder([&](const Head& from, const OperatorAction& action) {
        recorded.emplace_back(from.Name(), action);
    });
    // A page's request made after the head, handed to the session as the main window does.
    CLevelRequest& beam = head.Requests().Make<CLevelRequest>(20);
    head.HandRequestsToSession();
    CStatusRequest* status = head.Requests().Find<CStatusRequest>();
    ASSERT_NE(status, nullptr);
    status->OperatorSetCommand("mode", "!STBY");
    beam.OperatorSetCommand("beam", "!FIXED");
    status->OnTick(1000);
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0].first, "Stage left");
    EXPECT_EQ(recorded[0].second.action, "mode");
    EXPECT_EQ(recorded[0].second.command, std::optional<std::string>("!STBY"));
    EXPECT_EQ(recorded[1].second.action, "beam");
    EXPECT_EQ(recorded[1].second.command, std::optional<std::string>("!FIXED"));

    // Without a recorder the commands still go.
    head.SetOperatorRecorder(nullptr);
    status->OperatorSetCommand("mode", "!OFF");
    EXPECT_EQ(recorded.size(), 2u);
}

}  // namespace
}  // namespace korva
