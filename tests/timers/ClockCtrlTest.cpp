// The analog clock on the offscreen platform: hands drawn where the arithmetic says, and when a
// set time is shown compared with one moved on by Advance.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include "tests/support/EventCounter.h"
#include "tests/support/QtWait.h"
#include "widgets/ClockCtrl.h"
#include "widgets/ClockGeometry.h"

namespace korva {
namespace {

using testing::Becomes;

DateTime At(int hour, int minute, int second) {
    return DateTime::FromParts(2003, 9, 8, hour, minute, second);
}

QColor PixelAt(CClockCtrl& clock, int x, int y) {
    return QColor(clock.grab().toImage().pixel(x, y));
}

const QColor kHourGrey(60, 60, 60);

TEST(ClockCtrl, DrawsTheHandsOfTheTimeItWasGiven) {
    CClockCtrl clock;
    clock.resize(120, 90);
    EXPECT_EQ(clock.objectName(), QStringLiteral("dateTimeDlg.clock"));
    clock.SetTime(At(3, 0, 0));
    EXPECT_TRUE(clock.IsTimePending());
    // Centre (60, 45), radius 45: the hour hand points right, minute and second hands up.
    EXPECT_EQ(PixelAt(clock, 66, 45), kHourGrey);
    EXPECT_FALSE(clock.IsTimePending());
    EXPECT_EQ(clock.Radius(), 45.0f);
    EXPECT_EQ(PixelAt(clock, 62, 25), QColor(Qt::black));
    EXPECT_NE(PixelAt(clock, 54, 45), kHourGrey);  // nothing points left
    EXPECT_EQ(clock.accessibleName(), QStringLiteral("03:00:00"));

    // 06:30: the minute hand points down, the hour hand half-way between 6 and 7.
    clock.SetTime(At(6, 30, 0));
    EXPECT_EQ(PixelAt(clock, 60, 65), QColor(Qt::black));
    EXPECT_EQ(PixelAt(clock, 58, 53), kHourGrey);
    EXPECT_NE(PixelAt(clock, 62, 25), QColor(Qt::black));
    EXPECT_EQ(clock.accessibleName(), QStringLiteral("06:30:00"));
}

// Each hour mark is drawn whole: white inside a black ring whose outermost pixels, 2 from the
// centre each way, are on the picture, also at 12 and 6 o'clock where the face is tightest.
TEST(ClockCtrl, DialShowsTwelveWholeHourMarks) {
    for (const QSize size : {QSize(120, 90), QSize(178, 153), QSize(90, 121)}) {
        SCOPED_TRACE(size.width());
        CClockCtrl clock;
        clock.resize(size);
        clock.SetTime(At(1, 37, 43));  // every hand points between two hour marks
        const QImage image = clock.grab().toImage();
        ASSERT_EQ(image.size(), size);
        const auto dots =
            clockface::DialDots(clockface::FaceFor({0, 0, size.width(), size.height()}));
        int whole = 0;
        for (int i = 0; i < 60; i += 5) {
            const PixelRect& mark = dots[std::size_t(i)];
            const int x = (mark.left + mark.right) / 2, y = (mark.top + mark.bottom) / 2;
            const bool ok = image.valid(x, mark.top) && image.valid(x, mark.bottom) &&
                            image.valid(mark.left, y) && image.valid(mark.right, y) &&
                            QColor(image.pixel(x, y)) == QColor(Qt::white) &&
                            QColor(image.pixel(x, mark.top)) == QColor(Qt::black) &&
                            QColor(image.pixel(x, mark.bottom)) == QColor(Qt::black) &&
                            QColor(image.pixel(mark.left, y)) == QColor(Qt::black) &&
                            QColor(image.pixel(mark.right, y)) == QColor(Qt::black);
            EXPECT_TRUE(ok) << "mark at " << i * 6 << " degrees";
            whole += ok;
        }
        EXPECT_EQ(whole, 12);
    }
}

TEST(ClockCtrl, ATickReplacesAnAdvancedTimeWithTheTimeSetBefore) {
    CClockCtrl clock;
    clock.resize(120, 90);
    clock.SetTime(At(23, 58, 59));
    clock.grab();  // a painting shows it
    ASSERT_EQ(clock.ShownTime(), At(23, 58, 59));

    clock.SetTime(At(10, 0, 0));
    clock.Advance(DateTimeSpan{1});
    EXPECT_EQ(clock.ShownTime(), At(23, 59, 0));
    EXPECT_EQ(clock.accessibleName(), QStringLiteral("23:59:00"));
    EXPECT_TRUE(clock.IsTimePending());

    clock.StartTimer();
    EXPECT_TRUE(clock.IsTimerRunning());
    EXPECT_TRUE(Becomes([&] { return clock.accessibleName(); }, QStringLiteral("10:00:00")));
    EXPECT_FALSE(clock.IsTimePending());
    // From then on the tick only redraws: the time stands until the owner moves it.
    testing::EventCounter ticks(QEvent::Timer);
    clock.installEventFilter(&ticks);
    ASSERT_TRUE(testing::Eventually([&] { return ticks.count > 0; }));
    EXPECT_EQ(clock.ShownTime(), At(10, 0, 0));
}

TEST(ClockCtrl, AdvanceOnAShownClockDrawsTheMovedHands) {
    CClockCtrl clock;
    clock.resize(120, 90);
    clock.SetTime(At(3, 0, 0));
    clock.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&clock));
    // Three hours and a quarter on: the hour hand leaves 3 o'clock, the minute hand points right.
    clock.Advance(DateTimeSpan{3 * 3600 + 15 * 60});
    EXPECT_EQ(clock.accessibleName(), QStringLiteral("06:15:00"));
    EXPECT_NE(PixelAt(clock, 66, 45), kHourGrey);
    EXPECT_EQ(PixelAt(clock, 80, 45), QColor(Qt::black));
}

}  // namespace
}  // namespace korva
