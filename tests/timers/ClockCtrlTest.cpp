// The analog clock on the offscreen platform: hands drawn where the arithmetic says, and when a
// set time is shown compared with one moved on by Advance.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include "tests/support/EventCounter.h"
#include "tests/support/QtWait.h"
#include "widgets/ClockCtrl.h"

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

TEST(ClockCtrl, DialShowsTwelveHourMarks) {
    CClockCtrl clock;
    clock.resize(120, 90);
    const QImage image = clock.grab().toImage();
    // The 3 o'clock mark at (105, 45) is white inside a black ring, 2 pixels wide each way.
    EXPECT_EQ(QColor(image.pixel(104, 45)), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(102, 45)), QColor(Qt::black));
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
