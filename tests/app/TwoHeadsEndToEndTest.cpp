// Two heads in one program, each with its own window, against two simulated heads that differ
// in version, mode, values and faults: nothing of one head reaches the other.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/MainDlg.h"
#include "errors/ErrorHistory.h"
#include "platform/Ask.h"
#include "platform/QtHead.h"
#include "status/StatusRequest.h"
#include "tests/support/PanelWindowTest.h"
#include "tests/support/QtWait.h"
#include "tests/support/SimulatedHead.h"
#include "widgets/PictureButton.h"

namespace korva {
namespace {

using testing::Eventually;

class TwoHeads : public testing::PanelWindowTest {
protected:
    struct Panel {
        std::unique_ptr<testing::SimulatedHead> sim;
        std::unique_ptr<CQtHead> head;
        std::unique_ptr<CMainDlg> window;
    };

    void Start(Panel& panel, const char* name, std::vector<std::string> options) {
        panel.sim = std::make_unique<testing::SimulatedHead>(dir_.path().toStdString(),
                                                             std::move(options), name);
        ASSERT_TRUE(panel.sim->Started());
        panel.head = std::make_unique<CQtHead>(name);
        panel.window = std::make_unique<CMainDlg>(panel.head->Get());
        panel.window->UsePortForThisRun(QString::fromStdString(panel.sim->Link()));
        panel.window->Initialise();
        panel.window->show();
    }
    void TearDown() override {
        for (Panel* panel : {&left_, &right_}) {
            panel->window.reset();
            panel->head.reset();
        }
        PanelWindowTest::TearDown();
    }
    static bool Online(Panel& panel) {
        return panel.window->Session().IsOnline() && panel.head->Get().Trends().Store().Size() > 0;
    }

    Panel left_, right_;
};

TEST_F(TwoHeads, EachHeadKeepsItsTrafficVersionRequestsErrorsAndTrends) {
    ASSERT_NO_FATAL_FAILURE(
        Start(left_, "left",
              {"--laser-version", "4.2", "--hardware-revision", "0601", "--start-mode", "RN",
               "--fault", "DI=0012", "--error-output", "1"}));
    ASSERT_NO_FATAL_FAILURE(
        Start(right_, "right",
              {"--laser-version", "3.7", "--hardware-revision", "0503", "--start-mode", "SL"}));
    ASSERT_TRUE(Eventually([&] { return Online(left_) && Online(right_); }, 15000));

    // Versions: each head's own, and the level command word that follows from it.
    Head& left = left_.head->Get();
    Head& right = right_.head->Get();
    ASSERT_TRUE(Eventually([&] {
        return left.Version().laserVersion == "4.2" && right.Version().laserVersion == "3.7";
    }));
    EXPECT_EQ(left.Version().hardwareRevision, "0601");
    EXPECT_EQ(right.Version().hardwareRevision, "0503");
    ASSERT_NE(left.Requests().Find<CStatusRequest>(), right.Requests().Find<CStatusRequest>());
    EXPECT_EQ(left.Requests().Find<CStatusRequest>()->LevelCommandWord(), "!LEV");
    EXPECT_EQ(right.Requests().Find<CStatusRequest>()->LevelCommandWord(), "!RUN");

    // Errors: the left head's error output marks its own history only.
    ASSERT_TRUE(Eventually([&] { return left.Errors().Marks().Any(); }, 10000));
    EXPECT_FALSE(right.Errors().Marks().Any());

    // Trends: every sample of a head has that head's mode.
    ASSERT_TRUE(Eventually([&] { return right.Trends().Store().Newest().mode >= 0; }));
    const auto modes = [](Head& head) {
        std::set<int> seen;
        const TrendStore& store = head.Trends().Store();
        for (std::size_t i = 0; i < store.Size(); ++i)
            if (store[i].kind == EntryKind::Report && store[i].mode >= 0)
                seen.insert(store[i].mode);
        return seen;
    };
    EXPECT_EQ(modes(left).size(), 1u);
    EXPECT_EQ(modes(right).size(), 1u);
    EXPECT_NE(modes(left), modes(right));

    // A command goes to the head of the window it was given in.
    const int rightBefore = static_cast<int>(right_.sim->Lines().size());
    auto* standby = left_.window->findChild<CPictureButton*>(QStringLiteral("status.standby"));
    ASSERT_NE(standby, nullptr);
    QTest::mouseClick(standby, Qt::LeftButton);
    ASSERT_TRUE(Eventually([&] { return left_.sim->FindReceived("!SLEEP") >= 0; }));
    EXPECT_LT(right_.sim->FindReceived("!SLEEP", rightBefore), 0);

    // Ending one head lets only that one go.
    left_.window->OnExit();
    ASSERT_TRUE(Eventually([&] { return left_.window->HasEnded(); }, 7000));
    const int leftOff = left_.sim->FindReceived("/REMOTE-");
    ASSERT_GE(leftOff, 0);
    EXPECT_GE(left_.sim->FindReceived("!CHK-", leftOff), 0);
    EXPECT_LT(right_.sim->FindReceived("/REMOTE-"), 0);
    EXPECT_TRUE(right_.window->Session().IsOnline());
    // The other head goes on being polled.
    const int polls = right_.sim->CountReceived("?STAT");
    EXPECT_TRUE(Eventually([&] { return right_.sim->CountReceived("?STAT") > polls; }, 5000));
}

}  // namespace
}  // namespace korva
