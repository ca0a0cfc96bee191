// The Date / Time dialog on the offscreen platform with the test's clock: the running time, the
// time box typed into by the operator, the two buttons that take the PC's date and time, and
// what OK hands back.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "tests/support/QtWait.h"
#include "tests/support/TabWalk.h"
#include "tests/timers/FakeLocalClock.h"
#include "timers/DateTimeDlg.h"
#include "timers/TimeEdit.h"
#include "widgets/CalendarCtrl.h"
#include "widgets/ClockCtrl.h"

namespace korva {
namespace {

using testing::Becomes;

DateTime At(int year, int month, int day, int hour, int minute, int second) {
    return DateTime::FromParts(year, month, day, hour, minute, second);
}

class DateTimeDlgTest : public ::testing::Test {
protected:
    DateTimeDlgTest() : pc(At(2010, 5, 17, 14, 0, 0)) {}

    void Open(const DateTime& value) {
        dialog.SetClockValue(value);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    QPushButton* ButtonNamed(const char* id) {
        return dialog.findChild<QPushButton*>(QLatin1String(id));
    }
    void Press(const char* id) { QTest::mouseClick(ButtonNamed(id), Qt::LeftButton); }
    QString Box() { return dialog.TimeBox()->text(); }

    testing::FakeLocalClock pc;
    CDateTimeDlg dialog;
};

TEST_F(DateTimeDlgTest, OpensOnTheValueAndRunsWithThePcClock) {
    Open(At(2003, 9, 8, 23, 58, 59));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Date / Time"));
    EXPECT_EQ(ButtonNamed("dateTimeDlg.systemDate")->text(), QStringLiteral("GetSystemDate"));
    EXPECT_EQ(ButtonNamed("dateTimeDlg.systemTime")->text(), QStringLiteral("GetSystemTime"));
    EXPECT_EQ(ButtonNamed("dateTimeDlg.ok")->text(), QStringLiteral("OK"));
    EXPECT_EQ(ButtonNamed("dateTimeDlg.cancel")->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(dialog.TimeBox()->accessibleName(), QStringLiteral("Time"));
    EXPECT_EQ(Box(), QStringLiteral("23:58:59"));
    EXPECT_EQ(dialog.Calendar()->GetDate(), At(2003, 9, 8, 0, 0, 0));
    EXPECT_EQ(dialog.Calendar()->accessibleName(), QStringLiteral("September 2003"));
    EXPECT_TRUE(dialog.IsRunning());
    EXPECT_TRUE(dialog.Clock()->IsTimerRunning());
    EXPECT_TRUE(Becomes([&] { return dialog.Clock()->ShownTime(); }, At(2003, 9, 8, 23, 58, 59)));

    // Two seconds pass on the PC, across midnight: the box and the hands follow.
    pc.Advance(2);
    EXPECT_TRUE(Becomes([&] { return Box(); }, QStringLiteral("23:59:01")));
    EXPECT_TRUE(
        Becomes([&] { return dialog.Clock()->accessibleName(); }, QStringLiteral("23:59:01")));
    pc.Advance(60);
    EXPECT_TRUE(Becomes([&] { return Box(); }, QStringLiteral("00:00:01")));

    QTest::mouseClick(ButtonNamed("dateTimeDlg.ok"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The calendar's day with the time that ran on.
    EXPECT_EQ(dialog.GetClockValue(), At(2003, 9, 8, 0, 0, 1));
}

TEST_F(DateTimeDlgTest, TypingStopsTheTimeAndSystemTimeNoLongerRuns) {
    Open(At(2003, 9, 8, 23, 58, 59));
    dialog.TimeBox()->setFocus();
    dialog.TimeBox()->selectAll();
    QTest::keyClicks(dialog.TimeBox(), QStringLiteral("25:10"));
    EXPECT_TRUE(dialog.TimeBox()->KeyPressed());
    EXPECT_FALSE(dialog.IsRunning());
    EXPECT_TRUE(
        Becomes([&] { return dialog.Clock()->accessibleName(); }, QStringLiteral("00:10:00")));

    // The PC's time of day is taken once and stands.
    pc.Set(At(2010, 5, 17, 14, 30, 15));
    Press("dateTimeDlg.systemTime");
    EXPECT_EQ(Box(), QStringLiteral("14:30:15"));
    EXPECT_TRUE(
        Becomes([&] { return dialog.Clock()->accessibleName(); }, QStringLiteral("14:30:15")));
    pc.Advance(5);
    // Its one-second timer is what runs the time; stopped, nothing moves the box on.
    EXPECT_FALSE(dialog.IsRunning());
    EXPECT_EQ(Box(), QStringLiteral("14:30:15"));

    Press("dateTimeDlg.ok");
    EXPECT_EQ(dialog.GetClockValue(), At(2003, 9, 8, 14, 30, 15));
}

TEST_F(DateTimeDlgTest, SystemDateKeepsTheTimeAndOkTakesTheCalendarsDay) {
    Open(At(2003, 9, 8, 23, 58, 59));
    Press("dateTimeDlg.systemDate");
    EXPECT_EQ(dialog.Calendar()->GetDate(), At(2010, 5, 17, 0, 0, 0));
    EXPECT_EQ(Box(), QStringLiteral("23:58:59"));

    // Another day by mouse, then a month without a 31st by the list.
    CCalendarCtrl* calendar = dialog.Calendar();
    calendar->SetDate(At(2003, 8, 31, 0, 0, 0));
    calendar->MonthList()->setCurrentIndex(8);
    Press("dateTimeDlg.ok");
    EXPECT_EQ(dialog.GetClockValue(), At(2003, 9, 30, 23, 58, 59));
}

TEST_F(DateTimeDlgTest, TheTimeBoxKeepsTheOperatorsSelectionWhileRunning) {
    Open(At(2003, 9, 8, 12, 0, 0));
    // The operator is in the box and has marked the minutes.
    dialog.activateWindow();
    dialog.TimeBox()->setFocus();
    ASSERT_TRUE(testing::Eventually([&] { return dialog.TimeBox()->hasFocus(); }));
    dialog.TimeBox()->setSelection(3, 2);
    pc.Advance(1);
    EXPECT_TRUE(Becomes([&] { return Box(); }, QStringLiteral("12:00:01")));
    EXPECT_EQ(dialog.TimeBox()->selectionStart(), 3);
    EXPECT_EQ(dialog.TimeBox()->selectedText(), QStringLiteral("00"));
}

TEST_F(DateTimeDlgTest, CancelEndsWithoutOk) {
    Open(At(2003, 9, 8, 12, 0, 0));
    Press("dateTimeDlg.cancel");
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

// Tab goes through the date (days, month, year, GetSystemDate), then the time (box,
// GetSystemTime), then OK and Cancel; each is worked from the keyboard.
TEST_F(DateTimeDlgTest, TabReachesEveryControlAndTheKeysWorkIt) {
    Open(At(2003, 9, 8, 12, 0, 0));
    CCalendarCtrl* calendar = dialog.Calendar();
    const auto date = [&] { return calendar->GetDate(); };
    const struct {
        const char* stop;
        std::function<void()> work;
    } rows[] = {
        {"dateTimeDlg.calendar",
         [&] {
             testing::PressKey(Qt::Key_Right);
             testing::PressKey(Qt::Key_Space);
             EXPECT_EQ(date(), At(2003, 9, 9, 0, 0, 0));
         }},
        {"dateTimeDlg.month",
         [&] {
             testing::PressKey(Qt::Key_Down);
             EXPECT_EQ(date(), At(2003, 10, 9, 0, 0, 0));
         }},
        {"dateTimeDlg.year",
         [&] {
             testing::PressKey(Qt::Key_Down);
             EXPECT_EQ(date(), At(2004, 10, 9, 0, 0, 0));
         }},
        {"dateTimeDlg.systemDate",
         [&] {
             testing::PressKey(Qt::Key_Space);
             EXPECT_EQ(date(), At(2010, 5, 17, 0, 0, 0));
         }},
        {"dateTimeDlg.time",
         [&] {
             dialog.TimeBox()->selectAll();
             QTest::keyClicks(dialog.TimeBox(), QStringLiteral("10:20:30"));
             EXPECT_EQ(Box(), QStringLiteral("10:20:30"));
         }},
        {"dateTimeDlg.systemTime",
         [&] {
             testing::PressKey(Qt::Key_Space);
             EXPECT_EQ(Box(), QStringLiteral("14:00:00"));
         }},
        {"dateTimeDlg.ok", [] {}},
        {"dateTimeDlg.cancel", [] {}},
    };
    testing::KeyboardRun(calendar, rows, [](const auto& row) { row.work(); });

    ASSERT_TRUE(testing::FocusByTab(ButtonNamed("dateTimeDlg.ok")));
    testing::PressKey(Qt::Key_Space);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetClockValue(), At(2010, 5, 17, 14, 0, 0));

    Open(At(2003, 9, 8, 12, 0, 0));
    ASSERT_TRUE(testing::FocusByTab(ButtonNamed("dateTimeDlg.cancel")));
    testing::PressKey(Qt::Key_Space);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

}  // namespace
}  // namespace korva
