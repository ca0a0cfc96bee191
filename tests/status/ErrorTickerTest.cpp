// The error ticker on the offscreen platform: background colours by the answer's marks, passes,
// faults that go away turning white, and the way back to a plain status line.
#include <gtest/gtest.h>

#include <ostream>

#include <QImage>
#include <QTest>

#include "status/ErrorTicker.h"
#include "widgets/Colors.h"

namespace korva {
namespace {

// The palette the main window gives its third status line.
void GiveStatusLinePalette(CTextPanel& panel) {
    panel.SetPalette(Qt::black, colors::Orange(), colors::Orange(), colors::OliveYellow(),
                     colors::Green());
    panel.SelectColors(0, 0);
    panel.resize(300, 25);
}

int CountPixels(const QImage& image, const QColor& color) {
    int count = 0;
    for (int y = 2; y < image.height() - 2; ++y)
        for (int x = 2; x < image.width() - 2; ++x) count += image.pixelColor(x, y) == color;
    return count;
}

class ErrorTickerTest : public ::testing::Test {
protected:
    ErrorTickerTest() { GiveStatusLinePalette(ticker); }

    // Steps the scroll timer until the current pass has ended.
    void FinishPass() {
        int previous = ticker.ScrollOffset();
        for (int i = 0; i < 100000; ++i) {
            ticker.OnScrollTimer();
            if (ticker.ScrollOffset() < previous) return;
            previous = ticker.ScrollOffset();
        }
        FAIL() << "the pass never ended";
    }

    // Scrolls until the band fills the left part of the control.
    void ScrollIntoView() {
        while (ticker.ScrollOffset() < ticker.width() - 20) ticker.OnScrollTimer();
    }

    CErrorTicker ticker;
};

struct ColourCase {
    const char* answer;
    int background;
    friend void PrintTo(const ColourCase& c, std::ostream* os) { *os << "\"" << c.answer << "\""; }
};

class TickerColourTest : public ErrorTickerTest,
                         public ::testing::WithParamInterface<ColourCase> {};

TEST_P(TickerColourTest, BackgroundFollowsTheMarks) {
    ticker.SetAllowed(true);
    ticker.OnErrorAnswer(GetParam().answer);
    EXPECT_EQ(ticker.BackgroundIndex(), GetParam().background);
    // And the running ticker paints its band in that colour.
    const QColor expected = GetParam().background == 2   ? colors::Green()
                            : GetParam().background == 1 ? colors::OliveYellow()
                                                         : colors::Orange();
    EXPECT_EQ(ticker.grab().toImage().pixelColor(5, 12), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, TickerColourTest,
    ::testing::Values(ColourCase{"?ERROR DI0002 NE", 2},       // no error wins over faults
                      ColourCase{"?ERROR WY NE", 2},           // and over a warning
                      ColourCase{"?ERROR WY DI0002", 1},       // warning
                      ColourCase{"?ERROR Wy DI0002", 1},       // the mark's Y in either case
                      ColourCase{"?ERROR WN DI0002", 0},       // a W without Y is no warning
                      ColourCase{"?ERROR wy DI0002", 0},       // the W itself is a capital
                      ColourCase{"?ERROR DI0002 HS0200", 0},   // fault
                      ColourCase{"NE WY ?ERROR DI0002", 0}));  // marks count after "?ERROR" only

TEST_F(ErrorTickerTest, WarningMarkStaysUntilAnAnswerWithAW) {
    ticker.OnErrorAnswer("?ERROR WY DI0002");
    ticker.OnErrorAnswer("?ERROR DI0002");
    EXPECT_TRUE(ticker.IsWarning());
    EXPECT_EQ(ticker.BackgroundIndex(), 1);
    ticker.OnErrorAnswer("?ERROR WN DI0002");
    EXPECT_FALSE(ticker.IsWarning());
    EXPECT_EQ(ticker.BackgroundIndex(), 0);
}

TEST_F(ErrorTickerTest, StartsOnlyWhileAllowed) {
    ticker.OnErrorAnswer("?ERROR DI0002");
    EXPECT_FALSE(ticker.IsRunning());
    EXPECT_TRUE(ticker.CollectedSet().Source(0).entries[1].active);

    ticker.SetAllowed(true);
    EXPECT_FALSE(ticker.IsRunning());  // allowing alone starts nothing

    ticker.OnErrorAnswer("?ERROR HS0200");
    ASSERT_TRUE(ticker.IsRunning());
    // The first pass shows what was collected, also before the ticker was allowed.
    EXPECT_NE(ticker.TickerText().find("Heatsink: too hot"), std::string::npos);
    EXPECT_TRUE(ticker.DisplayedSet().Source(3).entries[8].active);
    EXPECT_TRUE(ticker.accessibleName().contains(QStringLiteral("Heatsink: too hot")));

    // The scroll timer really moves it, 2 pixels a step.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticker.ScrollOffset() >= 4; }, 2000));
    EXPECT_EQ(ticker.ScrollOffset() % 2, 0);
}

TEST_F(ErrorTickerTest, FaultThatGoesAwayTurnsWhiteUntilThePassEnds) {
    ticker.SetAllowed(true);
    ticker.OnErrorAnswer("?ERROR DI0012 HS0200");
    ScrollIntoView();
    const QColor white(Qt::white);
    EXPECT_EQ(CountPixels(ticker.grab().toImage(), white), 0);

    ticker.OnErrorAnswer("?ERROR DI0002");
    const ErrorSource& diode = ticker.DisplayedSet().Source(0);
    EXPECT_TRUE(diode.entries[1].active);                             // no current: still there
    EXPECT_TRUE(diode.entries[3].cleared);                            // powermodule defective: gone
    EXPECT_TRUE(ticker.DisplayedSet().Source(3).entries[8].cleared);  // too hot: gone
    EXPECT_GT(CountPixels(ticker.grab().toImage(), white), 0);

    // A fault that comes back mid-pass is not taken into the band being shown...
    ticker.OnErrorAnswer("?ERROR DI0002 RT0001");
    EXPECT_FALSE(ticker.DisplayedSet().Source(4).entries[0].Listed());

    FinishPass();
    // ...but the next pass shows what was gathered: the gone faults are no longer drawn.
    EXPECT_FALSE(ticker.DisplayedSet().Source(0).entries[3].Listed());
    EXPECT_FALSE(ticker.DisplayedSet().Source(3).entries[8].Listed());
    EXPECT_TRUE(ticker.DisplayedSet().Source(4).entries[0].active);
    ScrollIntoView();
    EXPECT_EQ(CountPixels(ticker.grab().toImage(), white), 0);
}

TEST_F(ErrorTickerTest, PassWithoutNewAnswersShowsAnEmptyBand) {
    ticker.SetAllowed(true);
    ticker.OnErrorAnswer("?ERROR DI0002");
    FinishPass();
    EXPECT_TRUE(ticker.IsRunning());
    EXPECT_FALSE(ticker.DisplayedSet().Source(0).HasListed());
    ScrollIntoView();
    const QImage image = ticker.grab().toImage();
    EXPECT_EQ(CountPixels(image, colors::Orange()), (image.width() - 4) * (image.height() - 4));
}

TEST_F(ErrorTickerTest, StopTickerReturnsToThePlainStatusLine) {
    ticker.SetText(QStringLiteral("Online"));
    ticker.SetAllowed(true);
    ticker.OnErrorAnswer("?ERROR DI0002 NE");
    ScrollIntoView();

    ticker.StopTicker();
    EXPECT_FALSE(ticker.IsRunning());
    EXPECT_EQ(ticker.ScrollOffset(), 0);
    EXPECT_EQ(ticker.TickerText(), "");
    EXPECT_FALSE(ticker.CollectedSet().Source(0).HasListed());
    EXPECT_EQ(ticker.accessibleName(), QStringLiteral("Online"));

    // Drawn exactly as a plain panel with the same colours and text.
    CTextPanel plain;
    GiveStatusLinePalette(plain);
    plain.SelectColors(ticker.TextColorIndex(), ticker.BackgroundIndex());
    plain.SetText(QStringLiteral("Online"));
    EXPECT_EQ(ticker.grab().toImage(), plain.grab().toImage());

    // Stepping a stopped ticker does nothing; the next answer starts it again.
    ticker.OnScrollTimer();
    EXPECT_EQ(ticker.ScrollOffset(), 0);
    ticker.OnErrorAnswer("?ERROR DI0002");
    EXPECT_TRUE(ticker.IsRunning());
}

}  // namespace
}  // namespace korva
