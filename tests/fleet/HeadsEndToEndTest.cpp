// The whole program with three simulated heads, one of them behind korva-relay: the Heads window
// lists them, a fault shows on its own head's tile, a silent head is "Laser not responding!"
// while the others keep being polled, a command given in one head's window reaches that head
// alone, and Ctrl+Q lets every head go.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/ControlApp.h"
#include "app/MainDlg.h"
#include "fleet/HeadTile.h"
#include "fleet/HeadsOverview.h"
#include "head/Head.h"
#include "platform/Ask.h"
#include "session/RelayTransportKind.h"
#include "session/SerialTransportKind.h"
#include "tests/remote/ChildProcess.h"
#include "tests/remote/SocketTestSupport.h"
#include "tests/support/PanelWindowTest.h"
#include "tests/support/QtWait.h"
#include "tests/support/SimulatedHead.h"
#include "widgets/PictureButton.h"

namespace korva {
namespace {

using testing::Eventually;

// Owns the two reserved ports, the relay child process and the application; dir_, inherited from
// PanelWindowTest, gives the simulated heads their directory.
class HeadsEndToEnd : public testing::PanelWindowTest {
protected:
    void TearDown() override {
        // The application is released first, while the relay it reaches the ceiling head through
        // still runs; the relay goes next, and the base tear-down runs last.
        app_.reset();
        relay_.reset();
        PanelWindowTest::TearDown();
    }
    std::unique_ptr<testing::SimulatedHead> StartHead(const char* name,
                                                      std::vector<std::string> options) {
        auto head = std::make_unique<testing::SimulatedHead>(dir_.path().toStdString(),
                                                             std::move(options), name);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // that return void.
        EXPECT_TRUE(head->Started());
        return head;
    }
    // Plain links go to the serial kind, and "relay:" links go to the relay kind, which is given
    // the two held ports so it meets the korva-relay started in the test.
    TransportRegistry Registry() const {
        CRemoteLink::Settings settings;
        settings.relayPort = relayPort_.Port();
        settings.callbackPort = callbackPort_.Port();
        TransportRegistry registry;
        registry.Add(std::make_unique<SerialTransportKind>());
        registry.Add(std::make_unique<RelayTransportKind>(settings));
        return registry;
    }
    CHeadTile* Tile(const char* name) const {
        // A linear search by name; nullptr when no tile shows that head, as happens while the
        // faults-only filter hides it.
        for (CHeadTile* tile : app_->Overview()->Tiles())
            if (tile->ShownHead().Name() == name) return tile;
        return nullptr;
    }
    std::string StateOf(const char* name) const {
        CHeadTile* tile = Tile(name);
        // Gives an empty string instead of touching a missing tile, so the polling lambdas and
        // failure messages can call it at any moment.
        return tile ? tile->Look().stateLine : std::string();
    }

    testing::PortHold relayPort_;
    testing::PortHold callbackPort_;
    std::unique_ptr<testing::ChildProcess> relay_;
    std::unique_ptr<CControlApp> app_;
};

TEST_F(HeadsEndToEnd, ThreeHeadsOneBehindARelayEachKeepsItsOwnTile) {
    // Port 0 means no port could be reserved, and the relay would have nothing to listen on.
    ASSERT_NE(relayPort_.Port(), 0);
    // left is started with a fault and reports errors unasked every period, so a fault reaches its
    // tile without being polled for.
    auto left =
        StartHead("left", {"--fault", "DI=0002", "--unasked-errors", "--error-period", "1"});
    // right is made to stop answering partway through, which the silent-head stage waits for.
    auto right =
        StartHead("right", {"--start-mode", "SL", "--silent-after", "6", "--silent-for", "120"});
    auto ceiling = StartHead("ceiling", {"--start-mode", "SL"});
    // The relay serves the ceiling head's device on loopback, at the held relay and callback
    // ports.
    relay_ = std::make_unique<testing::ChildProcess>(std::vector<std::string>{
        KORVA_RELAY_PATH, "--device", ceiling->Link(), "--listen", "127.0.0.1", "--port",
        relayPort_.Text(), "--callback-port", callbackPort_.Text()});
    std::string line;
    // The first line the relay prints is taken as the sign that it is running; its content is not
    // checked.
    ASSERT_TRUE(relay_->ReadLine(line)) << "korva-relay did not start";

    StartOptions options;
    // ceiling's link names the relay, so only that head reaches its device through korva-relay.
    options.heads = {
        {"left", left->Link()}, {"right", right->Link()}, {"ceiling", "relay:127.0.0.1/127.0.0.1"}};
    app_ = std::make_unique<CControlApp>(options, Registry());
    int status = 0;
    ASSERT_TRUE(app_->Start(status));
    ASSERT_NE(app_->Overview(), nullptr);
    EXPECT_EQ(app_->Overview()->windowTitle(), QStringLiteral("Heads"));
    ASSERT_EQ(app_->Overview()->Tiles().size(), 3u);

    // All three online, each through its own line.
    ASSERT_TRUE(Eventually(
        [&] {
            // RefreshNow on each poll lets the tiles read their heads at once instead of on the
            // overview's own timer.
            app_->Overview()->RefreshNow();
            return StateOf("left") == "online" && StateOf("right") == "online" &&
                   StateOf("ceiling") == "online";
        },
        20000))
        << StateOf("left") << " / " << StateOf("right") << " / " << StateOf("ceiling");

    // The left head's fault is on its tile alone, and that tile comes first.
    ASSERT_TRUE(Eventually(
        [&] {
            app_->Overview()->RefreshNow();
            return !Tile("left")->Look().faults.empty();
        },
        10000));
    EXPECT_EQ(Tile("left")->Look().state, TileState::Fault);
    EXPECT_TRUE(Tile("right")->Look().faults.empty());
    EXPECT_TRUE(Tile("ceiling")->Look().faults.empty());
    // The tile at fault is sorted first.
    EXPECT_EQ(&app_->Overview()->Tiles().front()->ShownHead(), &Tile("left")->ShownHead());
    EXPECT_EQ(Tile("left")->accessibleName().left(6), QStringLiteral("left: "));
    EXPECT_TRUE(Tile("left")->accessibleName().contains(QStringLiteral("faults: Diode")));
    app_->Overview()->FaultsOnlyBox()->setChecked(true);
    EXPECT_EQ(app_->Overview()->Tiles().size(), 1u);
    // The filter is switched off again so later Tile lookups find all three heads.
    app_->Overview()->FaultsOnlyBox()->setChecked(false);

    // The right head falls silent; the others keep being polled meanwhile.
    ASSERT_TRUE(Eventually(
        [&] {
            app_->Overview()->RefreshNow();
            return StateOf("right") == "Laser not responding!";
        },
        20000))
        << StateOf("right");
    // The counts are taken after right went silent; two more "?STAT" polls each for left and
    // ceiling show that polling carries on past the silent head.
    const int leftPolls = left->CountReceived("?STAT");
    const int ceilingPolls = ceiling->CountReceived("?STAT");
    ASSERT_TRUE(Eventually([&] {
        return left->CountReceived("?STAT") >= leftPolls + 2 &&
               ceiling->CountReceived("?STAT") >= ceilingPolls + 2;
    }));
    EXPECT_EQ(StateOf("left"), "online");
    EXPECT_EQ(StateOf("ceiling"), "online");

    // Enter on the ceiling's tile opens its window; STANDBY there reaches that head alone.
    CHeadTile* ceilingTile = Tile("ceiling");
    ceilingTile->setFocus();
    // Return on the focused tile opens that head's window, which WindowOf then finds.
    QTest::keyClick(ceilingTile, Qt::Key_Return);
    CMainDlg* window = app_->WindowOf(ceilingTile->ShownHead());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("KORVA Control Deluxe - ceiling"));
    // The line counts are taken before the click, so the FindReceived calls below search only the
    // lines that arrive after it.
    const int leftBefore = static_cast<int>(left->Lines().size());
    const int rightBefore = static_cast<int>(right->Lines().size());
    auto* standby = window->findChild<CPictureButton*>(QStringLiteral("status.standby"));
    ASSERT_NE(standby, nullptr);
    QTest::mouseClick(standby, Qt::LeftButton);
    // ceiling must receive "!SLEEP", while left and right must not have received it since the
    // recorded offsets.
    ASSERT_TRUE(Eventually([&] { return ceiling->FindReceived("!SLEEP") >= 0; }, 10000));
    EXPECT_LT(left->FindReceived("!SLEEP", leftBefore), 0);
    EXPECT_LT(right->FindReceived("!SLEEP", rightBefore), 0);

    // Closing a head's window leaves its head running.
    window->close();
    EXPECT_FALSE(window->isVisible());
    // Closing the window does not end the head it belongs to.
    EXPECT_FALSE(ceilingTile->ShownHead().State().ended);

    // Ctrl+Q in the Heads window lets every head go at once.
    app_->Overview()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app_->Overview()));
    QTest::keyClick(app_->Overview(), Qt::Key_Q, Qt::ControlModifier);
    ASSERT_TRUE(Eventually([&] { return app_->Finished(); }, 10000));
    // Only left and ceiling are checked: each must receive "/REMOTE-" and then "!CHK-" at or after
    // it.
    for (const auto* head : {left.get(), ceiling.get()}) {
        const int off = head->FindReceived("/REMOTE-");
        ASSERT_GE(off, 0);
        EXPECT_GE(head->FindReceived("!CHK-", off), 0);
    }
}

}  // namespace
}  // namespace korva
