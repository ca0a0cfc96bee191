// The operator's view end to end: the real main window on the offscreen platform against
// korva-headsim over a pseudo-terminal. What the head reports reaches the Status page, a click
// on RUN makes the head run, unasked fault answers scroll in the error ticker, and an error
// output marks the Error History grid.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/MainDlg.h"
#include "app/PageTabCtrl.h"
#include "errors/ErrorHistoryDlg.h"
#include "errors/FaultGrid.h"
#include "platform/Ask.h"
#include "platform/Profile.h"
#include "status/ErrorTicker.h"
#include "status/LampIndicator.h"
#include "status/LevelRequest.h"
#include "status/StatusPage.h"
#include "tests/support/PanelWindowTest.h"
#include "tests/support/QtWait.h"
#include "tests/support/SimulatedHead.h"
#include "widgets/Colors.h"
#include "widgets/PictureButton.h"
#include "widgets/TextPanel.h"

namespace korva {
namespace {

constexpr int kConnectMs = 10000;
constexpr int kReportMs = 8000;

// Waits reported to GoogleTest, with this file's patience for a head's report.
template <typename Condition>
::testing::AssertionResult Eventually(Condition condition, int timeoutMs = kReportMs) {
    return testing::Eventually(condition, timeoutMs);
}
template <typename Get, typename T>
::testing::AssertionResult Becomes(Get get, const T& expected, int timeoutMs = kReportMs) {
    return testing::Becomes(get, expected, timeoutMs);
}

// A temperature as the panel shows it, in UTF-8.
std::string Celsius(const char* value) {
    return std::string(value) + " \u00B0C";
}

// A simulated head with the Qt texts this file compares against.
class Head : public testing::SimulatedHead {
public:
    Head(const QString& dir, const QStringList& options)
        : testing::SimulatedHead(dir.toStdString(), Strings(options)) {}
    QString Path() const { return QString::fromStdString(Link()); }
    int FindReceived(const QString& command, int from = 0) const {
        return testing::SimulatedHead::FindReceived(command.toStdString(), from);
    }
    int FindSent(const QString& prefix, int from = 0) const {
        return testing::SimulatedHead::FindSent(prefix.toStdString(), from);
    }
    int CountReceived(const QString& prefix, int from = 0) const {
        return testing::SimulatedHead::CountReceived(prefix.toStdString(), from);
    }
    int CountSent(const QString& prefix, int from = 0) const {
        return testing::SimulatedHead::CountSent(prefix.toStdString(), from);
    }

private:
    static std::vector<std::string> Strings(const QStringList& options) {
        std::vector<std::string> args;
        for (const QString& option : options) args.push_back(option.toStdString());
        return args;
    }
};

class StatusEndToEnd : public testing::PanelWindowTest {
protected:
    // Starts the head and the main window on it, and waits until the panel is online with its
    // Status page shown.
    void StartOnline(const QStringList& options) {
        head_ = std::make_unique<Head>(dir_.path(), options);
        ASSERT_TRUE(head_->Started()) << "korva-headsim did not start";
        WritePortName(head_->Path());
        MakeWindow();
        window_->Initialise();
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        ASSERT_TRUE(Eventually(
            [&] {
                return window_->Session().IsOnline() && window_->Tabs()->ShownName() == "Status";
            },
            kConnectMs))
            << "ticker: " << window_->TickerLine()->Text().toStdString();
        page_ = window_->findChild<CStatusPage*>();
        ASSERT_NE(page_, nullptr);
    }
    template <typename Widget>
    Widget* Control(const char* id) const {
        Widget* widget = page_ ? page_->findChild<Widget*>(QString::fromLatin1(id)) : nullptr;
        EXPECT_NE(widget, nullptr) << "control " << id;
        return widget;
    }
    std::string Value(const char* id) const {
        CTextPanel* panel = Control<CTextPanel>(id);
        return panel ? panel->Text().toStdString() : std::string();
    }
    std::string Hours(const char* id) const {
        QLabel* label = Control<QLabel>(id);
        return label ? label->text().toStdString() : std::string();
    }
    // Picture state of the four mode buttons, OFF, STANDBY, TEST, RUN.
    std::vector<int> ModeButtonStates() const {
        std::vector<int> states;
        for (const char* id : {"status.off", "status.standby", "status.test", "status.run"}) {
            CPictureButton* button = Control<CPictureButton>(id);
            states.push_back(button ? button->State() : -1);
        }
        return states;
    }
    CErrorTicker* Ticker() const { return qobject_cast<CErrorTicker*>(window_->TickerLine()); }

    // The level report of the online burst moves the slider, and the level request asks again
    // until an answer stands alone. Until every such question is answered and read, a late answer
    // still moves the slider (to the head's old level): wait for the line to be quiet about it.
    bool LevelQuestionsSettled() const {
        DeviceSession& sequence = window_->Session();
        const CLevelRequest* level = window_->Requests().Find<CLevelRequest>();
        if (!level || level->AwaitingReply() || level->IsActive()) return false;
        for (const CommandEntryPtr& entry : sequence.Link().SendQueue().Snapshot())
            if (entry->text.rfind("?LEV", 0) == 0) return false;
        return sequence.Link().ReceiveQueue().Empty() &&
               head_->CountReceived("?LEV") == head_->CountSent("?LEV");
    }
    ::testing::AssertionResult LevelQuestionsStaySettled(int quietMs) const {
        QElapsedTimer quiet;
        return Eventually([&] {
            if (!LevelQuestionsSettled()) {
                quiet.invalidate();
                return false;
            }
            if (!quiet.isValid()) quiet.start();
            return quiet.elapsed() >= quietMs;
        });
    }

    std::unique_ptr<Head> head_;
    CStatusPage* page_ = nullptr;
};

// ---- What the head reports, on the Status page ----

struct ReportCase {
    const char* name;
    QStringList options;
    const char* mode;          // mode text after "Laserstatus: "
    std::vector<int> buttons;  // OFF, STANDBY, TEST, RUN: 2 lit, 0 unlit
    bool keyOn;
    bool interlockOn;
    const char* power;
    const char* current;
    const char* heatSink;
};
void PrintTo(const ReportCase& c, std::ostream* out) {
    *out << c.name;
}

class StatusPageEndToEnd : public StatusEndToEnd,
                           public ::testing::WithParamInterface<ReportCase> {};

TEST_P(StatusPageEndToEnd, ShowsWhatTheHeadReports) {
    const ReportCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOnline(c.options));
    CMainDlg& window = *window_;

    ASSERT_TRUE(Becomes([&] { return window.LaserStatusLine()->Text(); },
                        QString("Laserstatus: ") + c.mode));
    EXPECT_TRUE(
        Becomes([&] { return window.BeamModeLine()->Text(); }, QString("Beammode: MODULATED")));
    EXPECT_EQ(ModeButtonStates(), c.buttons);

    // Values as the head sent them, with their units; the degree sign arrives as byte 0xB0.
    EXPECT_TRUE(Becomes([&] { return Value("status.power"); }, std::string(c.power)));
    EXPECT_EQ(Value("status.diodeCurrent"), c.current);
    EXPECT_EQ(Value("status.nlo"), Celsius("25.0"));
    EXPECT_EQ(Value("status.diodeTemperature"), Celsius("24.5"));
    EXPECT_EQ(Value("status.heatSink"), Celsius(c.heatSink));
    EXPECT_EQ(Control<CTextPanel>("status.heatSink")->accessibleName().toStdString(),
              Celsius(c.heatSink));

    struct Lamp {
        const char* id;
        bool on;
    };
    for (const Lamp& lamp :
         {Lamp{"status.key", c.keyOn}, Lamp{"status.interlock", c.interlockOn}}) {
        CLampIndicator* indicator = Control<CLampIndicator>(lamp.id);
        ASSERT_NE(indicator, nullptr);
        const std::string text = lamp.on ? "ON" : "OFF";
        EXPECT_EQ(indicator->Text().toStdString(), text) << lamp.id;
        EXPECT_EQ(indicator->accessibleName().toStdString(), text) << lamp.id;
        EXPECT_TRUE(indicator->HasLamp()) << lamp.id;
        EXPECT_EQ(indicator->FillColor(), lamp.on ? colors::Green() : colors::Red()) << lamp.id;
    }

    // korva-headsim's counters start at B720000 T180000 L360000 P252000 seconds; a minute does
    // not pass before the first "?WORK".
    EXPECT_TRUE(Becomes([&] { return Hours("status.generalHours"); }, std::string("200h:0min")));
    EXPECT_EQ(Hours("status.standbyHours"), "50h:0min");
    EXPECT_EQ(Hours("status.laserHours"), "100h:0min");
    EXPECT_EQ(Hours("status.powerHours"), "70h:0min");
}

INSTANTIATE_TEST_SUITE_P(
    Heads, StatusPageEndToEnd,
    ::testing::Values(
        ReportCase{"Off", {}, "OFF", {2, 0, 0, 0}, true, true, "000 W", "00.0 A", "28.0"},
        ReportCase{"SleepKeyOff",
                   {"--start-mode", "SL", "--key-off"},
                   "READY",
                   {0, 2, 0, 0},
                   false,
                   true,
                   "000 W",
                   "00.0 A",
                   "28.0"},
        ReportCase{"StandbyInterlockOff",
                   {"--start-mode", "SB", "--interlock-off"},
                   "TEST 10%",
                   {0, 0, 2, 0},
                   true,
                   false,
                   "050 W",
                   "00.8 A",
                   "28.5"},
        ReportCase{"Adjusting",
                   {"--start-mode", "TC", "--key-off", "--interlock-off"},
                   "ADJUSTING",
                   {0, 0, 0, 0},
                   false,
                   false,
                   "000 W",
                   "00.0 A",
                   "28.0"}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.name); });

// ---- RUN at 60 from the page ----

struct RunCase {
    const char* name;
    const char* laserVersion;
    bool levelBeforeRun;  // the slider alone already sends "!LEV 60"
};
void PrintTo(const RunCase& c, std::ostream* out) {
    *out << c.name;
}

class RunEndToEnd : public StatusEndToEnd, public ::testing::WithParamInterface<RunCase> {};

TEST_P(RunEndToEnd, RunButtonAtSixtyMakesTheHeadRunAtSixty) {
    const RunCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOnline({"--start-mode", "SL", "--laser-version", c.laserVersion}));
    CMainDlg& window = *window_;
    ASSERT_TRUE(
        Becomes([&] { return window.LaserStatusLine()->Text(); }, QString("Laserstatus: READY")));
    // Once the level questions of going online are over, the slider is the operator's.
    ASSERT_TRUE(LevelQuestionsStaySettled(500));

    QSlider* slider = Control<QSlider>("status.level");
    CPictureButton* run = Control<CPictureButton>("status.run");
    ASSERT_TRUE(slider && run);
    slider->setValue(60);
    EXPECT_EQ(Control<QLabel>("status.levelText")->text(), "60%");

    const QPoint centre = run->rect().center();
    QTest::mousePress(run, Qt::LeftButton, {}, centre);
    EXPECT_EQ(run->State(), 1);  // the pressed picture while the button is held
    QTest::mouseRelease(run, Qt::LeftButton, {}, centre);
    EXPECT_EQ(run->State(), 0);
    EXPECT_TRUE(page_->IsRunning());

    ASSERT_TRUE(Eventually([&] { return head_->FindReceived("!RUN 60") >= 0; }));
    const int runAt = head_->FindReceived("!RUN 60");
    if (c.levelBeforeRun) {
        const int levelAt = head_->FindReceived("!LEV 60");
        EXPECT_GE(levelAt, 0);
        EXPECT_LT(levelAt, runAt);
    } else {
        // An older head refuses "!LEV": the panel never sends it one.
        EXPECT_EQ(head_->CountReceived("!LEV"), 0);
    }
    EXPECT_GE(head_->FindSent("!RUN 60 ACK", runAt), runAt);
    // The head's next status report says it runs, at 5 W per percent.
    EXPECT_TRUE(Eventually([&] { return head_->FindSent("?STAT MDRN", runAt) > runAt; }));
    EXPECT_GT(head_->FindSent("?STAT MDRN KYON ILON PW300 ", runAt), runAt);

    EXPECT_TRUE(
        Becomes([&] { return window.LaserStatusLine()->Text(); }, QString("Laserstatus: RUN 60%")));
    EXPECT_EQ(ModeButtonStates(), (std::vector<int>{0, 0, 0, 2}));
    EXPECT_TRUE(Becomes([&] { return Value("status.power"); }, std::string("300 W")));
    EXPECT_EQ(slider->value(), 60);
    EXPECT_EQ(run->accessibleDescription(), "lit");
}

INSTANTIATE_TEST_SUITE_P(Versions, RunEndToEnd,
                         ::testing::Values(RunCase{"Version42", "4.2", true},
                                           RunCase{"Version41", "4.1", false}),
                         [](const ::testing::TestParamInfo<RunCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- Unasked fault answers in the error ticker ----

struct TickerCase {
    const char* name;
    QStringList options;
    int background;  // 0 fault, 1 warning, 2 no error
    QColor color;
    const char* state;                 // the ticker's accessible description
    std::vector<const char*> mention;  // in the ticker's accessible name
};
void PrintTo(const TickerCase& c, std::ostream* out) {
    *out << c.name;
}

class TickerEndToEnd : public StatusEndToEnd, public ::testing::WithParamInterface<TickerCase> {};

// True when the picture has a pixel darker than any of the ticker's backgrounds: the black
// text of an active fault.
bool HasDarkText(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 40) return true;
    return false;
}

TEST_P(TickerEndToEnd, UnaskedErrorAnswersScrollInTheTicker) {
    const TickerCase& c = GetParam();
    QStringList options = c.options;
    options << "--unasked-errors"
            << "--error-period"
            << "1";
    ASSERT_NO_FATAL_FAILURE(StartOnline(options));
    CErrorTicker* ticker = Ticker();
    ASSERT_NE(ticker, nullptr);

    ASSERT_TRUE(Eventually([&] { return ticker->IsRunning(); }));
    EXPECT_TRUE(Becomes([&] { return ticker->BackgroundIndex(); }, c.background));
    EXPECT_EQ(ticker->CurrentBackground(), c.color);
    EXPECT_EQ(ticker->accessibleDescription(), c.state);
    for (const char* text : c.mention)
        EXPECT_TRUE(ticker->accessibleName().contains(text))
            << text << " not in: " << ticker->accessibleName().toStdString();

    // It moves, and it is painted in its colour (the band above the scrolled text).
    const int offset = ticker->ScrollOffset();
    EXPECT_TRUE(Eventually([&] { return ticker->ScrollOffset() != offset; }, 2000));
    const QImage band = ticker->grab().toImage();
    EXPECT_EQ(band.pixelColor(band.width() / 2, 1), c.color);
    if (c.background == 0) {
        // The faults themselves scroll in from the right.
        EXPECT_TRUE(Eventually([&] { return HasDarkText(ticker->grab().toImage()); }));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, TickerEndToEnd,
    ::testing::Values(TickerCase{"Fault",
                                 {"--fault", "DI=0012", "--fault", "HS=0200"},
                                 0,
                                 colors::Orange(),
                                 "fault",
                                 {"Diode: no current, powermodule defective", "Heatsink: too hot"}},
                      TickerCase{"Warning",
                                 {"--fault", "NL=0100", "--warning"},
                                 1,
                                 colors::OliveYellow(),
                                 "warning",
                                 {"NLO: too cold"}},
                      TickerCase{"NoError", {}, 2, colors::Green(), "no error", {}}),
    [](const ::testing::TestParamInfo<TickerCase>& info) { return std::string(info.param.name); });

// ---- An error output marks the Error History ----

TEST_F(StatusEndToEnd, ErrorOutputMarksTheHistoryGridAndAsksForTheHistoryOnce) {
    ASSERT_NO_FATAL_FAILURE(
        StartOnline({"--fault", "DI=0002", "--fault", "TE=0200", "--error-output", "3"}));
    CMainDlg& window = *window_;
    CErrorHistoryDlg* history = window.ErrorHistory();
    ASSERT_NE(history, nullptr);

    ASSERT_TRUE(Eventually([&] { return history->isVisible(); }));
    CFaultGrid* grid = history->Grid();
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->isVisible());
    EXPECT_TRUE(Becomes([&] { return grid->accessibleDescription(); },
                        QString("Diode: no current; TEC: too hot")));
    EXPECT_TRUE(grid->Marks().IsMarked(1, 0));  // no current, diode
    EXPECT_TRUE(grid->Marks().IsMarked(8, 1));  // too hot, TEC
    EXPECT_EQ(history->ErrorCountText(), "2");

    // The panel asks for the history once; the head's echo and the history it sends do not make
    // it ask again. Several status polls after the history went out, it still asked only once.
    ASSERT_TRUE(Eventually([&] { return head_->FindSent("/EO D ACK") >= 0; }));
    const int historyAt = head_->FindSent("/EO D ACK");
    EXPECT_TRUE(Eventually([&] { return head_->CountReceived("?STAT", historyAt) >= 3; }));
    EXPECT_EQ(head_->CountReceived("/EO D"), 1);
    EXPECT_EQ(grid->accessibleDescription(), "Diode: no current; TEC: too hot");
    EXPECT_TRUE(history->isVisible());
}

TEST_F(StatusEndToEnd, ATimeSwitchThatRunsTheHeadShowsItsLevel) {
    // Time switch 1 takes the head from STANDBY to RUN at 60 % two seconds after the start.
    StartOnline({"--start-mode", "SL", "--timer", "T1 AY XRN60 BF H07 M30 S00", "--timer-event",
                 "2", "--timer-event-number", "1"});
    ASSERT_TRUE(Eventually(
        [&] { return window_->LaserStatusLine()->Text() == QLatin1String("Laserstatus: RUN 60%"); },
        10000))
        << window_->LaserStatusLine()->Text().toStdString();
    EXPECT_EQ(Control<QSlider>("status.level")->value(), 60);
}

}  // namespace
}  // namespace korva
