/*
 * Tests of CTextPanel: how SelectColors treats indices, what colours are drawn, the frame, where
 * text starts in each format, the accessible name, and when SetText repaints. Each drawing check
 * renders the panel into an image and looks for exact palette colours. The repaint checks count
 * paint events with a filter installed only after the shown panel has settled, so any paint
 * counted is caused by the change or SetText under test.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QPainter>
#include <QtTest>

#include "tests/support/EventCounter.h"
#include "tests/widgets/WidgetPixels.h"
#include "widgets/TextPanel.h"

namespace korva {
namespace {

using testing::At;
using testing::LeftmostColumnOf;
using testing::Render;

// Five distinct colours, so any rendered pixel shows which palette entry drew it: text indices
// 0–1, background indices 0–2.
const QColor kText0(10, 20, 30), kText1(200, 0, 0);
const QColor kBack0(0, 170, 0), kBack1(200, 200, 0), kBack2(255, 100, 0);

// A panel with distinct colours and a crisp font, so that glyph pixels carry the exact text colour.
class TextPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        panel.resize(200, 30);
        QFont font = panel.font();
        font.setPixelSize(18);
        font.setStyleStrategy(QFont::NoAntialias);
        panel.setFont(font);
        panel.SetPalette(kText0, kText1, kBack0, kBack1, kBack2);
    }
    CTextPanel panel;
};

struct SelectCase {
    int text, background;
    int expectText, expectBackground;
};

TEST_F(TextPanelTest, SelectColorsKeepsAnIndexThatIsOutOfRange) {
    // Each case starts from text 0 / background 1.
    const SelectCase cases[] = {
        {1, 3, 1, 1}, {1, 2, 1, 2}, {2, 0, 0, 0}, {-1, -1, 0, 1}, {0, 2, 0, 2}, {5, 9, 0, 1},
    };
    for (const SelectCase& c : cases) {
        // Reset first, so every case is judged from text 0 / background 1, not from the previous
        // case's result.
        panel.SelectColors(0, 1);
        panel.SelectColors(c.text, c.background);
        EXPECT_EQ(panel.TextColorIndex(), c.expectText) << c.text << "," << c.background;
        EXPECT_EQ(panel.BackgroundIndex(), c.expectBackground) << c.text << "," << c.background;
    }
}

TEST_F(TextPanelTest, SelectedColoursAreWhatIsDrawn) {
    panel.SelectColors(1, 2);
    panel.SetText("HHHH");
    const QImage image = Render(panel);
    // Background 2 inside the frame, while ink of text colour 1 appears somewhere and colour 0
    // nowhere.
    EXPECT_EQ(At(image, 5, 15), kBack2);
    EXPECT_NE(LeftmostColumnOf(image, kText1), -1);
    EXPECT_EQ(LeftmostColumnOf(image, kText0), -1);
}

TEST(TextPanelDefaults, PaletteOnlyGivesTextColourZeroOnBackgroundZero) {
    CTextPanel panel;
    panel.resize(120, 24);
    QFont font = panel.font();
    font.setPixelSize(16);
    font.setStyleStrategy(QFont::NoAntialias);
    panel.setFont(font);
    // Untouched panel: black on the light cyan.
    EXPECT_EQ(panel.CurrentTextColor(), QColor(Qt::black));
    EXPECT_EQ(panel.CurrentBackground(), QColor(2, 255, 255));

    // SetPalette changes colours but not the indices, which stay 0/0 on a new panel, so text 0 on
    // background 0 is drawn.
    panel.SetPalette(kText0, kText1, kBack0, kBack1, kBack2);
    panel.SetText("HH");
    const QImage image = Render(panel);
    EXPECT_EQ(At(image, 3, 12), kBack0);
    EXPECT_NE(LeftmostColumnOf(image, kText0), -1);
    EXPECT_EQ(LeftmostColumnOf(image, kText1), -1);
}

TEST_F(TextPanelTest, EmptyTextPaintsBackgroundAndFrameOnly) {
    // Text set and then cleared, so leftover glyphs of the earlier text would show up as
    // non-background pixels.
    panel.SetText("HHH");
    panel.SetText("");
    const QImage image = Render(panel);
    const int w = image.width(), h = image.height();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            // A one-pixel black frame on every edge and background 0 on every inner pixel.
            ASSERT_EQ(At(image, x, y), edge ? QColor(Qt::black) : kBack0) << x << "," << y;
        }
    }
}

TEST_F(TextPanelTest, UnframedPanelHasNoOutline) {
    panel.framed = false;
    panel.SetText("");
    const QImage image = Render(panel);
    // Opposite corners of the 200x30 panel, where a frame would have been black.
    EXPECT_EQ(At(image, 0, 0), kBack0);
    EXPECT_EQ(At(image, 199, 29), kBack0);
}

TEST_F(TextPanelTest, LeftFormatStartsOnePixelInFromTheLeftEdge) {
    // With the frame, the text area leaves one pixel at each side: 200 wide gives 198 from x 1,
    // full 30 high.
    EXPECT_EQ(panel.TextRect(), QRect(1, 0, 198, 30));

    panel.framed = false;
    panel.format = CTextPanel::kLeftCentred;
    panel.SetText("HHH");
    const int inkLeft = LeftmostColumnOf(Render(panel), kText0);

    // The same text drawn by hand at x = 1 in the same font.
    QImage reference(panel.size(), QImage::Format_RGB32);
    reference.fill(Qt::white);
    {
        QPainter p(&reference);
        p.setFont(panel.font());
        p.setPen(kText0);
        // Drawn into the same rect, font and alignment, so its first ink column is where a
        // left-formatted panel must start.
        p.drawText(QRect(1, 0, 198, 30), Qt::AlignLeft | Qt::AlignVCenter, "HHH");
    }
    EXPECT_EQ(inkLeft, LeftmostColumnOf(reference, kText0));
    EXPECT_LT(inkLeft, 6);

    panel.format = CTextPanel::kCentred;
    panel.SetText("HHH");
    // Three glyphs of 18 px are far narrower than 200, so centred text starts well right of the
    // left-format start.
    EXPECT_GT(LeftmostColumnOf(Render(panel), kText0), 60);
}

TEST_F(TextPanelTest, SetTextRepaintsBeforeReturningAndNamesTheText) {
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // Pending paints from showing are flushed before the counter is installed, so only paints
    // caused by SetText are counted.
    QCoreApplication::processEvents();

    testing::EventCounter counter(QEvent::Paint);
    panel.installEventFilter(&counter);
    panel.SetText("Laserstatus: RUN 60%");
    // The count is read right after SetText with no event processing, so a paint must already have
    // happened inside the call.
    EXPECT_GE(counter.count, 1);

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&panel);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Laserstatus: RUN 60%");
    panel.SetText("Laserstatus: OFF");
    EXPECT_EQ(accessible->text(QAccessible::Name), "Laserstatus: OFF");
}

struct RepeatCase {
    const char* what;
    // Done between two SetText calls with the same text.
    void (*change)(CTextPanel&);  // done between two SetText calls with the same text
    bool repaints;
};

// Owners set the same text on every report of the head: only a change of what the panel shows
// may cost a repaint, and every such change must still show at once.
TEST_F(TextPanelTest, SameTextRepaintsOnlyWhenTheLookChanged) {
    // On a new panel both indices are 0, so SelectColors(0, 0) changes nothing; replacing palette
    // entry 0 of the background with kBack2 changes what is shown although the indices stay.
    const RepeatCase cases[] = {
        {"nothing", [](CTextPanel&) {}, false},
        {"colour indices set to the same", [](CTextPanel& p) { p.SelectColors(0, 0); }, false},
        {"background", [](CTextPanel& p) { p.SelectColors(0, 2); }, true},
        {"text colour", [](CTextPanel& p) { p.SelectColors(1, 0); }, true},
        {"palette of the current background",
         [](CTextPanel& p) { p.SetPalette(kText0, kText1, kBack2, kBack1, kBack2); }, true},
        {"format", [](CTextPanel& p) { p.format = CTextPanel::kLeftCentred; }, true},
        {"frame", [](CTextPanel& p) { p.framed = false; }, true},
    };
    for (const RepeatCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh panel per case, so one case's change does not carry into the next.
        CTextPanel shown;
        shown.resize(200, 30);
        shown.SetPalette(kText0, kText1, kBack0, kBack1, kBack2);
        shown.SetText("Laserstatus: OFF");
        shown.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
        QCoreApplication::processEvents();

        testing::EventCounter counter(QEvent::Paint);
        shown.installEventFilter(&counter);
        c.change(shown);
        shown.SetText("Laserstatus: OFF");
        EXPECT_EQ(counter.count > 0, c.repaints);
        // And a new text always shows before SetText returns.
        counter.count = 0;
        shown.SetText("Laserstatus: RUN 60%");
        EXPECT_GE(counter.count, 1);
        // The filter is removed before the counter, declared after the panel, goes out of scope.
        shown.removeEventFilter(&counter);
    }
}

}  // namespace
}  // namespace korva
