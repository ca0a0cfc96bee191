// The Trends window on real widgets with a day of reports: what it paints, the cursor moved by
// keys and mouse, what a screen reader is told, the keyboard path through it, Save…, and that it
// repaints once per report while open and not at all while closed.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "platform/Ask.h"
#include "tests/support/EventCounter.h"
#include "tests/support/QtWait.h"
#include "tests/widgets/WidgetPixels.h"
#include "trends/TrendCsv.h"
#include "trends/TrendPlot.h"
#include "trends/TrendTexts.h"
#include "trends/TrendsDlg.h"
#include "widgets/Colors.h"

namespace korva {
namespace {

using testing::EventCounter;

// The newest report of the day: 2024-05-03 12:22:07 UTC, 13:22:07 at the test's UTC+01:00.
constexpr std::int64_t kLast = 1714738927000;
constexpr int kReports = 78546;  // 24 h at 1.1 s
constexpr std::int64_t kPoll = 1100;
constexpr std::int64_t kStart = kLast - (kReports - 1) * kPoll;
// The head says nothing for ten minutes from 20 h on.
constexpr int kLostFrom = kReports * 20 / 24;
constexpr int kLostReports = 545;

std::int64_t ReportTime(int i) {
    return kStart + i * kPoll;
}

// A moment as the window should show it at UTC+01:00, by Qt's reckoning rather than ours.
QString Local(std::int64_t utcMs) {
    return QDateTime::fromMSecsSinceEpoch(utcMs + 3600000, Qt::UTC).toString("HH:mm:ss");
}

std::string StatusLine(const char* mode, const char* nlo, const char* heatSink = "30.5") {
    return std::string("?STAT MD") + mode + " KYON ILON PW250 NT" + nlo + " DT24.5 DC01.8 HT" +
           heatSink + " ACK";
}

QString Accessible(QWidget* widget, QAccessible::Text what) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(what) : QString();
}

class TrendsDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A day: STANDBY for the first half, then RUN; the NLO temperature between 24.8 and
        // 25.3; the head lost for ten minutes at 20 h, a status error at 22 h and an error
        // answer at 23 h; the newest report at kLast.
        for (int i = 0; i < kReports; ++i) {
            now = ReportTime(i);
            const char* nlo = i % 3 == 0 ? "24.8" : i % 3 == 1 ? "25.3" : "25.0";
            if (i == kReports - 1) nlo = "25.0";
            const bool lost = i >= kLostFrom && i < kLostFrom + kLostReports;
            if (lost) {
                dlg.Feed().OnStatusLost();
                continue;
            }
            if (i == kReports * 22 / 24) {
                dlg.Feed().OnStatusReply("?STAT ERROR");
                continue;
            }
            if (i == kReports * 23 / 24) dlg.Feed().OnErrorAnswer("?ERROR DI0012 WN ACK");
            dlg.Feed().OnStatusReply(StatusLine(i < kReports / 2 ? "SL" : "RN", nlo));
        }
        now = kLast + 400;
        dlg.resize(800, 600);
    }
    void TearDown() override { SetAskHandler(nullptr); }

    void Show() {
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    }
    CTrendPlot* Plot(Quantity q) { return dlg.Plot(q); }
    QString ReadoutText() { return Accessible(dlg.Readout(), QAccessible::Name); }

    std::int64_t now = 0;
    CTrendsDlg dlg{nullptr, TrendClock{[this] { return now; }, [](std::int64_t) { return 3600; }}};
};

TEST_F(TrendsDlgTest, PaintsADayWithItsModeBandsGapAndMarks) {
    dlg.SpanBox()->setCurrentIndex(static_cast<int>(TrendSpan::OneDay));
    Show();
    CTrendPlot* plot = Plot(Quantity::Nlo);
    const QImage image = testing::Render(*plot);
    const int columns = CTrendPlot::ColumnsFor(plot->width());
    const TrendFrame frame = dlg.View().FrameFor(columns);
    auto x = [&](double hours) {
        return CTrendPlot::kLeftMargin + frame.ColumnOf(kStart + std::int64_t(hours * 3600000));
    };
    auto columnHolds = [&](int column, const QColor& color) {
        for (int y = 0; y < image.height(); ++y)
            if (testing::At(image, column, y) == color) return true;
        return false;
    };
    auto band = [](HeadMode mode) { return FromColorRef(ModeBandColorRef(mode)); };
    const QColor line(0, 0, 150);
    EXPECT_TRUE(columnHolds(x(6), band(HeadMode::Sleep)));
    EXPECT_FALSE(columnHolds(x(6), band(HeadMode::Run)));
    EXPECT_TRUE(columnHolds(x(18), band(HeadMode::Run)));
    // The readings are drawn across the day; the ten minutes without status are hatched, with
    // no line and no mode.
    for (double hours : {1.0, 11.9, 12.1, 19.9, 20.3, 23.9})
        EXPECT_TRUE(columnHolds(x(hours), line)) << hours;
    const int lost = x(20.0 + 5.0 / 60);
    EXPECT_FALSE(columnHolds(lost, line));
    EXPECT_FALSE(columnHolds(lost, band(HeadMode::Run)));
    EXPECT_TRUE(columnHolds(lost, QColor(120, 120, 120)));
    // The status error and the error answer hang a red mark from the top.
    EXPECT_EQ(testing::At(image, x(22), 5), colors::Red());
    EXPECT_EQ(testing::At(image, x(23), 5), colors::Red());
    EXPECT_NE(testing::At(image, x(21), 5), colors::Red());
}

// The legend shows every band's colour, the modes in the main window's lamp order.
TEST_F(TrendsDlgTest, LegendListsTheBandsInLampOrder) {
    auto* legend = dlg.findChild<QLabel*>(QStringLiteral("trends.legend"));
    ASSERT_NE(legend, nullptr);
    const QString text = legend->text();
    // Each swatch stands between the previous mode's name and its own.
    int previous = -1;
    for (const HeadMode mode : {HeadMode::Off, HeadMode::Sleep, HeadMode::Standby, HeadMode::Run,
                                HeadMode::Adjusting, HeadMode::Error}) {
        const int swatch = text.indexOf(FromColorRef(ModeBandColorRef(mode)).name());
        const int name = text.indexOf(QLatin1String(ModeName(mode)));
        EXPECT_GT(swatch, previous) << ModeName(mode);
        EXPECT_GT(name, swatch) << ModeName(mode);
        previous = name;
    }
}

TEST_F(TrendsDlgTest, ScreenReadersHearEachPlotsLatestReadingAndRange) {
    Show();
    EXPECT_EQ(dlg.windowTitle(), "Trends");
    struct Case {
        Quantity q;
        const char* name;
        QString description;
    };
    const Case cases[] = {
        {Quantity::Nlo, "NLO", "NLO 25.0 °C, min 24.8, max 25.3 in the last 10 min"},
        {Quantity::Power, "Power", "Power 250 W, min 250, max 250 in the last 10 min"},
        {Quantity::DiodeCurrent, "Current Diode",
         "Current Diode 1.8 A, min 1.8, max 1.8 in the last 10 min"},
        {Quantity::DiodeTemperature, "Temp. Diode",
         "Temp. Diode 24.5 °C, min 24.5, max 24.5 in the last 10 min"},
        {Quantity::HeatSink, "Heat Sink",
         "Heat Sink 30.5 °C, min 30.5, max 30.5 in the last 10 min"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Accessible(Plot(c.q), QAccessible::Name), c.name);
        EXPECT_EQ(Accessible(Plot(c.q), QAccessible::Description), c.description);
    }
    // Another span says so, and a new report brings the latest reading up to date.
    dlg.SpanBox()->setCurrentIndex(static_cast<int>(TrendSpan::EightHours));
    now += kPoll;
    dlg.Feed().OnStatusReply(StatusLine("RN", "25.6", "31.0"));
    EXPECT_EQ(Accessible(Plot(Quantity::Nlo), QAccessible::Description),
              "NLO 25.6 °C, min 24.8, max 25.6 in the last 8 h");
    EXPECT_EQ(Accessible(Plot(Quantity::HeatSink), QAccessible::Description),
              "Heat Sink 31.0 °C, min 30.5, max 31.0 in the last 8 h");
}

TEST_F(TrendsDlgTest, TheCursorMovesByKeysAndMouseAndReadsOut) {
    Show();
    CTrendPlot* plot = Plot(Quantity::Nlo);
    plot->setFocus();
    const QString newest = "Cursor: " + Local(kLast) +
                           " RUN: Power 250 W, Current Diode 1.8 A, Temp. Diode 24.5 °C, "
                           "Heat Sink 30.5 °C, NLO 25.0 °C";
    ASSERT_EQ(Local(kLast), "13:22:07");
    QTest::keyClick(plot, Qt::Key_End);
    EXPECT_EQ(ReadoutText(), newest);
    QTest::keyClick(plot, Qt::Key_Left);
    EXPECT_EQ(ReadoutText(), "Cursor: " + Local(kLast - kPoll) +
                                 " RUN: Power 250 W, Current Diode 1.8 A, Temp. Diode 24.5 °C, "
                                 "Heat Sink 30.5 °C, NLO 25.3 °C");
    QTest::keyClick(plot, Qt::Key_Right);
    QTest::keyClick(plot, Qt::Key_Right);  // stays on the newest
    EXPECT_EQ(ReadoutText(), newest);
    // Home: the oldest report of the ten minutes shown, 599.5 s before the newest; a page on:
    // the report nearest a minute later.
    QTest::keyClick(plot, Qt::Key_Home);
    EXPECT_TRUE(ReadoutText().startsWith("Cursor: " + Local(kLast - 545 * kPoll) + " RUN: "))
        << ReadoutText().toStdString();
    QTest::keyClick(plot, Qt::Key_PageDown);
    EXPECT_TRUE(ReadoutText().startsWith("Cursor: " + Local(kLast - 490 * kPoll) + " RUN: "))
        << ReadoutText().toStdString();

    // The day: a click into the ten minutes without status finds where they began; the next
    // entry is the report that ended them.
    dlg.SpanBox()->setCurrentIndex(static_cast<int>(TrendSpan::OneDay));
    QTest::keyClick(plot, Qt::Key_End);
    EXPECT_EQ(ReadoutText(), newest);
    const TrendFrame frame = dlg.View().FrameFor(CTrendPlot::ColumnsFor(plot->width()));
    const std::int64_t lostAt = ReportTime(kLostFrom);
    QTest::mouseClick(plot, Qt::LeftButton, {},
                      QPoint(CTrendPlot::kLeftMargin + frame.ColumnOf(lostAt) + 2, 40));
    EXPECT_EQ(ReadoutText(), "Cursor: " + Local(lostAt) +
                                 ": no status from here on (the head did not answer or was let "
                                 "go)");
    QTest::keyClick(plot, Qt::Key_Right);
    EXPECT_TRUE(ReadoutText().startsWith("Cursor: " + Local(ReportTime(kLostFrom + kLostReports)) +
                                         " RUN: "))
        << ReadoutText().toStdString();
}

TEST_F(TrendsDlgTest, EveryControlIsATabStopInReadingOrderAndWorksFromTheKeyboard) {
    Show();
    QApplication::setActiveWindow(&dlg);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    dlg.SpanBox()->setFocus();
    std::vector<QWidget*> expected{dlg.SpanBox()};
    for (int q = 0; q < kQuantities; ++q) expected.push_back(dlg.SeriesBox(Quantity(q)));
    for (int q = 0; q < kQuantities; ++q) expected.push_back(Plot(Quantity(q)));
    expected.push_back(dlg.findChild<QPushButton*>("trends.save"));
    expected.push_back(dlg.findChild<QPushButton*>("trends.close"));
    for (std::size_t i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected[i]) << i;
    }

    // The span by arrow key, a series hidden by Space, the window closed by Escape.
    dlg.SpanBox()->setFocus();
    QTest::keyClick(dlg.SpanBox(), Qt::Key_Down);
    EXPECT_EQ(dlg.View().Span(), TrendSpan::OneHour);
    QCheckBox* power = dlg.SeriesBox(Quantity::Power);
    power->setFocus();
    QTest::keyClick(power, Qt::Key_Space);
    EXPECT_FALSE(Plot(Quantity::Power)->isVisible());
    EXPECT_TRUE(Plot(Quantity::Nlo)->isVisible());
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(TrendsDlgTest, SaveWritesTheShownSpanOrSaysWhyNot) {
    Show();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString target = dir.filePath("trends.csv");
    dlg.SetSaveFileChooser([&](QWidget*) { return target; });
    QString asked;
    SetAskHandler([&](const AskRequest& request) {
        asked = request.text;
        return AskAnswer::Ok;
    });

    dlg.OnSave();
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.front(), kTrendCsvHeader);
    // Ten minutes of reports, the newest last.
    EXPECT_EQ(lines.size(), 1 + 546);
    EXPECT_EQ(lines.back(), "2024-05-03T13:22:07.000+01:00,RN,250,1.8,24.5,30.5,25.0");
    EXPECT_EQ(lines[1].left(29), "2024-05-03T13:12:07.500+01:00");
    EXPECT_TRUE(asked.isEmpty());

    target = dir.filePath("no-such-folder/trends.csv");
    dlg.OnSave();
    EXPECT_TRUE(asked.startsWith("The trends could not be saved to \"" + target + "\": "))
        << asked.toStdString();
    EXPECT_GT(asked.size(),
              QString("The trends could not be saved to \"" + target + "\": ").size());
}

TEST_F(TrendsDlgTest, RepaintsOncePerReportWhileOpenAndNotAtAllWhileClosed) {
    EventCounter paints(QEvent::Paint);
    for (int q = 0; q < kQuantities; ++q) Plot(Quantity(q))->installEventFilter(&paints);
    auto report = [&] {
        now += kPoll;
        dlg.Feed().OnStatusReply(StatusLine("RN", "25.1"));
        QApplication::processEvents();
    };
    for (int i = 0; i < 10; ++i) report();
    EXPECT_EQ(paints.count, 0);

    Show();
    // The plots' first paints, and whatever else showing the window asked for.
    ASSERT_TRUE(testing::Eventually([&] { return paints.count >= kQuantities; }));
    QApplication::processEvents();
    paints.count = 0;
    for (int i = 0; i < 10; ++i) report();
    // Five plots, each painted once for each report.
    EXPECT_EQ(paints.count, 5 * 10);
    dlg.hide();
    paints.count = 0;
    for (int i = 0; i < 10; ++i) report();
    EXPECT_EQ(paints.count, 0);
}

}  // namespace
}  // namespace korva
