// The status page on the offscreen platform, wired to a real status request: what the operator's
// clicks and slider moves queue in the request, and what the head's replies show.
#include <gtest/gtest.h>

#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include "link/DeviceVersion.h"
#include "platform/Queued.h"
#include "status/LampIndicator.h"
#include "status/StatusPage.h"
#include "status/StatusRequest.h"
#include "tests/support/TabWalk.h"
#include "widgets/Colors.h"
#include "widgets/PictureButton.h"
#include "widgets/TextPanel.h"

namespace korva {
namespace {

// Wires a real status request to the page the way the application does, with a device version the
// test can change before acting.
class StatusPageTest : public ::testing::Test {
protected:
    StatusPageTest() {
        request.SetDeviceVersion(&version);
        // Replies reach the page as queued events on the page rather than by a direct call, so a
        // test must run the event loop after OnReply before it checks the page; Receive does both.
        request.SetLineHandler(
            QueuedLine(&page, [this](const std::string& line) { page.OnReply(line); }));
        page.SetRequest(&request);
        // Counts each time the page reports that its status texts changed.
        page.SetStatusTextsHandler([this] { ++statusTexts; });
        page.show();
    }

    template <typename T>
    T* Control(const char* id) {
        T* control = page.findChild<T*>(QString::fromLatin1(id));
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void; a missing control is reported and the name is printed with it.
        EXPECT_NE(control, nullptr) << "control " << id;
        return control;
    }

    // What the command pump would take from the request, in order.
    std::vector<std::string> TakeCommands() {
        std::vector<std::string> commands;
        while (request.OwnQueue().Count() > 0) commands.push_back(request.NextCommand().text);
        return commands;
    }

    // A line from the head, through the request and the page's event queue.
    void Receive(const std::string& line) {
        request.OnReply(line);
        QCoreApplication::processEvents();
    }

    void Click(const char* id) { QTest::mouseClick(Control<CPictureButton>(id), Qt::LeftButton); }
    // Keys go straight to the slider widget, so the test does not depend on where the keyboard
    // focus is.
    void SliderKey(Qt::Key key) { QTest::keyClick(Control<QSlider>("status.level"), key); }
    QString LevelLabel() { return Control<QLabel>("status.levelText")->text(); }

    DeviceVersion version;  // the head's, as its session would keep it
    CStatusRequest request;
    CStatusPage page;
    int statusTexts = 0;  // times the page said the status texts changed
};

TEST_F(StatusPageTest, StartsWithNoData) {
    EXPECT_EQ(page.objectName(), QStringLiteral("status"));
    EXPECT_EQ(Control<QSlider>("status.level")->value(), 0);
    EXPECT_EQ(LevelLabel(), QStringLiteral("10%"));
    EXPECT_EQ(Control<QSlider>("status.level")->tickInterval(), 10);
    EXPECT_EQ(Control<CTextPanel>("status.power")->Text(), QStringLiteral("0 W"));
    EXPECT_EQ(Control<CTextPanel>("status.heatSink")->Text(), QString::fromUtf8("0 °C"));
    EXPECT_EQ(Control<CTextPanel>("status.diodeCurrent")->Text(), QStringLiteral("0 A"));
    EXPECT_EQ(Control<QLabel>("status.laserHours")->text(), QStringLiteral("n.a."));
    EXPECT_FALSE(Control<CLampIndicator>("status.key")->HasLamp());
    for (const char* id : {"status.off", "status.standby", "status.test", "status.run"})
        EXPECT_EQ(Control<CPictureButton>(id)->PictureCount(), 3) << id;
    // Building and showing the page queues nothing for the head.
    EXPECT_TRUE(TakeCommands().empty());
}

TEST_F(StatusPageTest, ModeButtonsQueueTheHeadsCommands) {
    struct Case {
        const char* id;
        const char* command;
    };
    // The head's command names differ from the button names: STANDBY sends "!SLEEP" and TEST sends
    // "!STBY".
    for (const Case& c : {Case{"status.off", "!OFF"}, Case{"status.standby", "!SLEEP"},
                          Case{"status.test", "!STBY"}}) {
        Click(c.id);
        EXPECT_EQ(TakeCommands(), std::vector<std::string>{c.command}) << c.id;
    }
    EXPECT_FALSE(page.IsRunning());
    Click("status.run");
    // RUN carries the slider's level, which is still 0 here.
    EXPECT_EQ(TakeCommands(), std::vector<std::string>{"!RUN 0"});
    EXPECT_TRUE(page.IsRunning());
    // Sending changes nothing on screen; only the next report does.
    EXPECT_EQ(page.GetModeText(), "");
    // The run button stays grey after the click, because only a report lights an indicator.
    EXPECT_EQ(Control<CPictureButton>("status.run")->State(), 0);
    EXPECT_EQ(statusTexts, 0);
}

// Without a mouse: Tab goes OFF, STANDBY, TEST, RUN, the RUN level slider; Space or Enter
// presses a mode button, the arrows move the slider.
TEST_F(StatusPageTest, TabReachesTheModeButtonsAndTheSliderAndKeysWorkThem) {
    // Each row is a tab stop, the key pressed there and the commands that key must queue, in tab
    // order.
    const struct {
        const char* stop;
        Qt::Key key;
        std::vector<std::string> sent;
    } rows[] = {
        {"status.off", Qt::Key_Space, {"!OFF"}},     {"status.standby", Qt::Key_Space, {"!SLEEP"}},
        {"status.test", Qt::Key_Return, {"!STBY"}},  {"status.run", Qt::Key_Enter, {"!RUN 0"}},
        {"status.level", Qt::Key_Right, {"!RUN 1"}},
    };
    testing::KeyboardRun(Control<CPictureButton>("status.off"), rows, [&](const auto& row) {
        testing::PressKey(row.key);
        EXPECT_EQ(TakeCommands(), row.sent);
    });
}
TEST_F(StatusPageTest, ReportsLightTheModeAndFillTheFields) {
    Receive("?STAT MDSL KYON ILOF PW100 NT25.0 DT24.5 DC01.8 HT31.2 ACK");
    // MDSL reads as READY and lights STANDBY, while MDSB below reads as TEST and lights TEST; the
    // text also carries the level label, hence "TEST 10%".
    EXPECT_EQ(page.GetModeText(), "READY");
    EXPECT_EQ(Control<CPictureButton>("status.standby")->State(), 2);
    EXPECT_EQ(Control<CPictureButton>("status.test")->State(), 0);
    EXPECT_EQ(Control<CTextPanel>("status.power")->Text(), QStringLiteral("100 W"));
    EXPECT_EQ(Control<CTextPanel>("status.nlo")->Text(), QString::fromUtf8("25.0 °C"));
    EXPECT_EQ(Control<CTextPanel>("status.diodeTemperature")->Text(), QString::fromUtf8("24.5 °C"));
    EXPECT_EQ(Control<CTextPanel>("status.diodeCurrent")->Text(), QStringLiteral("01.8 A"));
    EXPECT_EQ(Control<CTextPanel>("status.heatSink")->Text(), QString::fromUtf8("31.2 °C"));
    auto* key = Control<CLampIndicator>("status.key");
    EXPECT_TRUE(key->HasLamp());
    EXPECT_EQ(key->FillColor(), colors::Green());
    EXPECT_EQ(key->Text(), QStringLiteral("ON"));
    EXPECT_EQ(Control<CLampIndicator>("status.interlock")->FillColor(), colors::Red());
    EXPECT_EQ(Control<CLampIndicator>("status.interlock")->accessibleName(), QStringLiteral("OFF"));
    QCoreApplication::processEvents();
    EXPECT_EQ(statusTexts, 1);

    Receive("?STAT MDSB KYON ILON ACK");
    EXPECT_EQ(page.GetModeText(), "TEST 10%");
    EXPECT_EQ(Control<CPictureButton>("status.test")->State(), 2);
    EXPECT_EQ(Control<CPictureButton>("status.standby")->State(), 0);

    Receive("?WORK B3600 T59 L7199 P0 ACK");
    // Hour counters are seconds: B3600 is 60 minutes, so "1h:0min", and L7199 is 119 whole minutes
    // (the 59 leftover seconds are dropped), so "1h:59min".
    EXPECT_EQ(Control<QLabel>("status.generalHours")->text(), QStringLiteral("1h:0min"));
    EXPECT_EQ(Control<QLabel>("status.laserHours")->text(), QStringLiteral("1h:59min"));

    // A status error puts the fields back to their no-data look, but the key lamp keeps its last
    // text.
    Receive("?STAT ERROR");
    EXPECT_EQ(Control<CTextPanel>("status.power")->Text(), QStringLiteral("0 W"));
    EXPECT_FALSE(Control<CLampIndicator>("status.key")->HasLamp());
    EXPECT_EQ(Control<CLampIndicator>("status.key")->Text(), QStringLiteral("ON"));  // text stays
}

TEST_F(StatusPageTest, ClickOnLitIndicatorGreysItUntilTheNextReport) {
    Receive("?STAT MDRN KYON ILON ACK");
    auto* run = Control<CPictureButton>("status.run");
    ASSERT_EQ(run->State(), 2);
    // A press greys a lit button and the release leaves it grey; only the next report lights it
    // again.
    QTest::mousePress(run, Qt::LeftButton);
    EXPECT_EQ(run->State(), 1);
    QTest::mouseRelease(run, Qt::LeftButton);
    EXPECT_EQ(run->State(), 0);
    Receive("?STAT MDRN KYON ILON ACK");
    EXPECT_EQ(run->State(), 2);
}

TEST_F(StatusPageTest, UnknownModeLeavesEveryIndicatorGrey) {
    // The indicators are cleared before the mode is read; with no mode to light, they stay grey.
    Receive("?STAT MDRN KYON ILON ACK");
    ASSERT_EQ(Control<CPictureButton>("status.run")->State(), 2);
    // MDZZ names no known mode, so after the clearing every mode button is grey.
    Receive("?STAT MDZZ KYON ILON ACK");
    for (const char* id : {"status.off", "status.standby", "status.test", "status.run"})
        EXPECT_EQ(Control<CPictureButton>(id)->State(), 0) << id;
    Receive("?STAT MDOF KYON ILON ACK");
    EXPECT_EQ(Control<CPictureButton>("status.off")->State(), 2);
}

TEST_F(StatusPageTest, OldHeadGetsNoLevelCommandUntilRun) {
    // An old head gets no command while the page is not running: Right moves 0 to 1 and PageUp
    // adds a page step of 10, so only the label changes, to 11%.
    version.laserVersion = "4.1";
    SliderKey(Qt::Key_Right);
    SliderKey(Qt::Key_PageUp);
    EXPECT_EQ(LevelLabel(), QStringLiteral("11%"));
    EXPECT_TRUE(TakeCommands().empty());

    Click("status.run");
    // RUN sends the level set so far, and while running each slider move sends a new "!RUN n".
    EXPECT_EQ(TakeCommands(), std::vector<std::string>{"!RUN 11"});
    SliderKey(Qt::Key_Right);
    EXPECT_EQ(TakeCommands(), std::vector<std::string>{"!RUN 12"});

    // Adjusting or a fault ends running: the slider goes quiet again.
    Receive("?STAT MDTC KYON ILON ACK");
    SliderKey(Qt::Key_Right);
    EXPECT_EQ(LevelLabel(), QStringLiteral("13%"));
    EXPECT_TRUE(TakeCommands().empty());

    // A RUN report counts as much as the RUN button.
    Receive("?STAT MDRN KYON ILON ACK");
    // A RUN report makes the page running again, so the Left key sends "!RUN 12".
    EXPECT_EQ(page.GetModeText(), "RUN 13%");
    SliderKey(Qt::Key_Left);
    EXPECT_EQ(TakeCommands(), std::vector<std::string>{"!RUN 12"});
}

TEST_F(StatusPageTest, NewerHeadGetsOneLevelCommandPerMove) {
    // A newer head gets "!LEV n" for every move, also while not running: 0 to 1 sends "!LEV 1",
    // then PageUp sends "!LEV 11".
    version.laserVersion = "4.2";
    Receive("?STAT MDSL KYON ILON ACK");
    SliderKey(Qt::Key_Right);
    EXPECT_EQ(TakeCommands(), std::vector<std::string>{"!LEV 1"});
    SliderKey(Qt::Key_PageUp);
    EXPECT_EQ(TakeCommands(), std::vector<std::string>{"!LEV 11"});
    EXPECT_FALSE(page.IsRunning());

    // Dragging the handle sends too; a newer level replaces one still waiting in the queue.
    auto* slider = Control<QSlider>("status.level");
    // The style option lets the style compute where the handle is drawn, so the press lands on the
    // handle and starts a drag rather than a page step.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    const QPoint handle =
        slider->style()
            ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
            .center();
    QTest::mousePress(slider, Qt::LeftButton, {}, handle);
    // The 40-pixel drag in 5-pixel steps changes the value several times, yet only the last level
    // may remain in the queue.
    for (int dx = 5; dx <= 40; dx += 5) QTest::mouseMove(slider, handle + QPoint(dx, 0));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, handle + QPoint(40, 0));
    const auto commands = TakeCommands();
    ASSERT_EQ(commands.size(), 1u);
    // The one queued command carries the value where the drag ended.
    EXPECT_EQ(commands[0], "!LEV " + std::to_string(slider->value()));
    EXPECT_GT(slider->value(), 11);
}

TEST_F(StatusPageTest, LevelFromTheHeadMovesTheSliderWithoutEcho) {
    version.laserVersion = "4.2";
    // A level report moves the slider and the label to 50 and sets the beam mode text from its
    // letter.
    Receive("?LEV X050 M ACK");
    EXPECT_EQ(Control<QSlider>("status.level")->value(), 50);
    EXPECT_EQ(LevelLabel(), QStringLiteral("50%"));
    EXPECT_EQ(page.GetBeamModeText(), "MODULATED");
    Receive("!FIXED ACK");
    // A FIXED acknowledge sets the level to 0 here; neither this move nor the previous one queues
    // a command back to the head.
    EXPECT_EQ(Control<QSlider>("status.level")->value(), 0);
    EXPECT_EQ(LevelLabel(), QStringLiteral("0%"));
    EXPECT_TRUE(TakeCommands().empty());
}

// Without a request the RUN click does not make the page running, but the slider still updates the
// label: End moves it to 100%.
TEST(StatusPageWithoutRequestTest, ControlsOnlyUpdateTheLevelLabel) {
    CStatusPage page;
    page.show();
    QTest::mouseClick(page.findChild<CPictureButton*>(QStringLiteral("status.run")),
                      Qt::LeftButton);
    EXPECT_FALSE(page.IsRunning());
    auto* slider = page.findChild<QSlider*>(QStringLiteral("status.level"));
    QTest::keyClick(slider, Qt::Key_End);
    EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("status.levelText"))->text(),
              QStringLiteral("100%"));
    // And a reply reaches a page without a request safely.
    page.OnReply("?STAT MDRN ACK");
}

TEST_F(StatusPageTest, TheObserverHearsEveryReplyThePageReads) {
    std::vector<std::string> heard;
    // The observer hears only the lines the status request passes on to the page; the version
    // reply is left out of what it hears, while the status fields are still filled.
    page.SetReplyObserver([&](const std::string& line) { heard.push_back(line); });
    Receive("?STAT MDRN KYON ILOF PW100 NT25.0 DT24.5 DC01.8 HT31.2 ACK");
    Receive("?WORK B3600 T59 L7199 P0 ACK");
    Receive("?VER LV4.2 LHW1000503 ACK");  // not the status request's: never reaches the page
    EXPECT_EQ(heard, (std::vector<std::string>{
                         "?STAT MDRN KYON ILOF PW100 NT25.0 DT24.5 DC01.8 HT31.2 ACK",
                         "?WORK B3600 T59 L7199 P0 ACK"}));
    EXPECT_EQ(Control<CTextPanel>("status.power")->Text(), "100 W");
}

}  // namespace
}  // namespace korva
