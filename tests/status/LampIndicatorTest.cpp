// The lamp control drawn on the offscreen platform and checked pixel by pixel.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include "status/LampIndicator.h"
#include "tests/support/EventCounter.h"
#include "widgets/Colors.h"

namespace korva {
namespace {

TEST(LampGeometryTest, LampAtLeftTextBeside) {
    const LampGeometry geometry = LampGeometryFor(QRect(0, 0, 100, 25));
    // h = 25 - 10 = 15: the lamp from (0, 5) to (16, 19), the text from x = 21.
    EXPECT_EQ(geometry.lamp, QRect(QPoint(0, 5), QPoint(15, 18)));
    EXPECT_EQ(geometry.text.left(), 21);
    EXPECT_EQ(geometry.text.right(), 98);
    EXPECT_EQ(geometry.text.top(), 12 - 7);
    EXPECT_EQ(geometry.text.bottom(), 12 + 7 - 1);
}

class LampIndicatorTest : public ::testing::Test {
protected:
    LampIndicatorTest() { lamp.resize(100, 25); }

    QColor PixelAt(int x, int y) { return lamp.grab().toImage().pixelColor(x, y); }

    CLampIndicator lamp;
};

TEST_F(LampIndicatorTest, DrawsLampInFillColourWithTextBeside) {
    lamp.SetLamp(false, true, colors::Green());
    lamp.SetText(QStringLiteral("ON"), Qt::black);
    const QImage image = lamp.grab().toImage();
    const QRect ball = LampGeometryFor(lamp.rect()).lamp;
    EXPECT_EQ(image.pixelColor(ball.center()), colors::Green());
    // Right of the text, and at the lamp's corner: button face, not lamp.
    EXPECT_EQ(image.pixelColor(95, 12), colors::ButtonFace());
    EXPECT_EQ(image.pixelColor(1, 6), colors::ButtonFace());
    // The text is drawn in black somewhere in its rectangle.
    bool black = false;
    const QRect text = LampGeometryFor(lamp.rect()).text;
    for (int x = text.left(); x < text.left() + 30; ++x)
        for (int y = text.top(); y <= text.bottom(); ++y)
            black = black || image.pixelColor(x, y) == QColor(Qt::black);
    EXPECT_TRUE(black);
    EXPECT_EQ(lamp.accessibleName(), QStringLiteral("ON"));

    lamp.SetLamp(false, true, colors::Red());
    lamp.SetText(QStringLiteral("OFF"), Qt::black);
    EXPECT_EQ(PixelAt(ball.center().x(), ball.center().y()), colors::Red());
    EXPECT_EQ(lamp.accessibleName(), QStringLiteral("OFF"));
}

TEST_F(LampIndicatorTest, WithoutLampFillsTheField) {
    lamp.SetLamp(false, false, colors::Red());
    lamp.SetText(QString(), Qt::black);
    EXPECT_EQ(PixelAt(3, 3), colors::Red());
    EXPECT_EQ(PixelAt(50, 20), colors::Red());

    lamp.SetLamp(true, false, colors::Green());
    lamp.SetText(QString(), Qt::black);
    EXPECT_EQ(PixelAt(1, 3), QColor(Qt::black));  // the frame
    EXPECT_EQ(PixelAt(50, 12), colors::Green());
}

// The status page sets every lamp again on each report: a lamp repaints only when its text,
// text colour or look differ from what it shows.
TEST_F(LampIndicatorTest, SameLookIsNotRepaintedAChangedOneIs) {
    testing::EventCounter counter(QEvent::Paint);
    lamp.SetLamp(false, true, colors::Green());
    lamp.SetText(QStringLiteral("ON"), Qt::black);
    lamp.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lamp));
    QCoreApplication::processEvents();
    lamp.installEventFilter(&counter);

    lamp.SetLamp(false, true, colors::Green());
    lamp.SetText(QStringLiteral("ON"), Qt::black);
    EXPECT_EQ(counter.count, 0);

    lamp.SetText(QStringLiteral("ON"), Qt::red);
    EXPECT_EQ(counter.count, 1);
    // The no-data look keeps the text; the next SetText with that text shows the new look.
    lamp.SetLamp(false, false, colors::ButtonFace());
    lamp.SetText(QStringLiteral("ON"), Qt::red);
    EXPECT_EQ(counter.count, 2);
    lamp.SetLamp(false, true, colors::Red());
    lamp.SetText(QStringLiteral("OFF"), Qt::black);
    EXPECT_EQ(counter.count, 3);
    lamp.removeEventFilter(&counter);
    const QPoint ball = LampGeometryFor(lamp.rect()).lamp.center();
    EXPECT_EQ(PixelAt(ball.x(), ball.y()), colors::Red());
}

}  // namespace
}  // namespace korva
