// The trends end to end: the real main window against korva-headsim with wandering readings.
// Program -> Trends (F8) opens the window, which holds every report the head sent, in order and
// with the head's values, marks its error answers, and shows the minutes without an answer as a
// gap.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QTest>
#include <algorithm>
#include <charconv>
#include <set>

#include "tests/support/PanelFixture.h"
#include "tests/support/SentStatusReports.h"
#include "trends/TrendPlot.h"
#include "trends/TrendsDlg.h"

namespace korva {
namespace {

using testing::Eventually;
using testing::SentStatus;
using testing::SentStatusReports;

class TrendsEndToEnd : public testing::PanelFixture {
protected:
    std::vector<TrendSample> Reports() const {
        std::vector<TrendSample> reports;
        const TrendStore& store = window_->Trends()->Feed().Store();
        for (std::size_t i = 0; i < store.Size(); ++i)
            if (store[i].IsReport()) reports.push_back(store[i]);
        return reports;
    }
    int Count(EntryKind kind) const {
        const TrendStore& store = window_->Trends()->Feed().Store();
        int count = 0;
        for (std::size_t i = 0; i < store.Size(); ++i) count += store[i].kind == kind;
        return count;
    }
};

// One decimal, as the head writes its temperatures, whatever the locale says.
QString OneDecimal(double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    return QString::fromLatin1(text, static_cast<int>(end.ptr - text));
}

TEST_F(TrendsEndToEnd, TheWindowFromTheMenuHoldsWhatTheWanderingHeadSent) {
    StartOnline({"--drift", "11", "--start-mode", "RN", "--fault", "HS=0200", "--unasked-errors",
                 "--error-period", "2"});
    QAction* item = nullptr;
    for (QAction* action : Window().findChildren<QAction*>())
        if (action->text() == "&Trends") item = action;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::Key_F8));
    CTrendsDlg* trends = Window().Trends();
    ASSERT_FALSE(trends->isVisible());
    QTest::keyClick(&Window(), Qt::Key_F8);
    ASSERT_TRUE(Eventually([&] { return trends->isVisible(); }));
    EXPECT_EQ(trends->windowTitle(), "Trends");

    ASSERT_TRUE(Eventually([&] { return Reports().size() >= 8; }, 20000));
    const std::vector<TrendSample> reports = Reports();
    const std::vector<SentStatus> sent = SentStatusReports(Head());
    ASSERT_GE(sent.size(), reports.size());
    std::set<float> nlo;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        SCOPED_TRACE(i);
        const TrendSample& r = reports[i];
        EXPECT_EQ(HeadModeLetters(*r.Mode()), sent[i].mode);
        EXPECT_EQ(r.Value(Quantity::Power), static_cast<float>(sent[i].power));
        EXPECT_EQ(r.Value(Quantity::DiodeCurrent), static_cast<float>(sent[i].current));
        EXPECT_EQ(r.Value(Quantity::DiodeTemperature), static_cast<float>(sent[i].diodeTemp));
        EXPECT_EQ(r.Value(Quantity::HeatSink), static_cast<float>(sent[i].heatSink));
        EXPECT_EQ(r.Value(Quantity::Nlo), static_cast<float>(sent[i].nlo));
        if (i > 0) {
            EXPECT_GT(r.time, reports[i - 1].time);
        }
        nlo.insert(*r.Value(Quantity::Nlo));
    }
    EXPECT_GT(nlo.size(), 1u) << "the head's readings did not wander";
    // The unasked error answers with their heat-sink fault are marked.
    ASSERT_TRUE(Eventually([&] { return Count(EntryKind::ErrorAnswer) >= 1; }));

    // What the window tells a screen reader: the newest NLO reading and the range, as sent.
    const std::size_t shown = Reports().size();
    const std::vector<SentStatus> now = SentStatusReports(Head());
    ASSERT_GE(now.size(), shown);
    double low = now[0].nlo, high = now[0].nlo;
    for (std::size_t i = 0; i < shown; ++i) {
        low = std::min(low, now[i].nlo);
        high = std::max(high, now[i].nlo);
    }
    CTrendPlot* plot = trends->Plot(Quantity::Nlo);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(plot)->text(QAccessible::Description),
              "NLO " + OneDecimal(now[shown - 1].nlo) + " °C, min " + OneDecimal(low) + ", max " +
                  OneDecimal(high) + " in the last 10 min");
    plot->setFocus();
    QTest::keyClick(plot, Qt::Key_End);
    EXPECT_TRUE(
        trends->Readout()->text().endsWith(", NLO " + OneDecimal(now[shown - 1].nlo) + " °C"))
        << trends->Readout()->text().toStdString();
}

TEST_F(TrendsEndToEnd, AHeadThatStopsAnsweringLeavesAGapUntilItsNextReport) {
    // Silent from 6 s to 10 s after its start: the panel says "Laser not responding!" and
    // connects again.
    StartOnline({"--drift", "3", "--silent-after", "6", "--silent-for", "4"});
    const TrendStore& store = Window().Trends()->Feed().Store();
    auto lostThenReport = [&] {
        for (std::size_t i = 1; i + 1 < store.Size(); ++i)
            if (store[i].kind == EntryKind::Lost && store[i - 1].IsReport() &&
                store[i + 1].IsReport())
                return true;
        return false;
    };
    ASSERT_TRUE(Eventually(lostThenReport, 30000));
    EXPECT_EQ(Count(EntryKind::Lost), 1);
}

}  // namespace
}  // namespace korva
