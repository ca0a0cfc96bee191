// The calendar control on the offscreen platform: what CreateParts and SetDate show, real mouse
// clicks and keys on the day cells, the month and year lists, and what it tells assistive
// technology.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QComboBox>
#include <QTest>

#include "platform/Clock.h"
#include "tests/support/QtWait.h"
#include "widgets/CalendarCtrl.h"
#include "widgets/TextPanel.h"

namespace korva {
namespace {

class CalendarCtrlTest : public ::testing::Test {
protected:
    CalendarCtrlTest() {
        SetLocalClock([] { return LocalTime{2003, 9, 8, 12, 0, 0}; });
        calendar.resize(310, 180);
        calendar.CreateParts();
        calendar.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&calendar));
    }
    ~CalendarCtrlTest() override { SetLocalClock({}); }

    QPoint CellCentre(int cell) const {
        const PixelRect& r = calendar.Grid().cells[cell];
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    void Click(int cell) { QTest::mouseClick(&calendar, Qt::LeftButton, {}, CellCentre(cell)); }
    QColor PixelIn(int cell) {
        const QImage image = calendar.grab().toImage();
        const PixelRect& r = calendar.Grid().cells[cell];
        return QColor(image.pixel(r.left + 4, r.top + 3));
    }
    DateTime Day(int year, int month, int day) {
        return DateTime::FromParts(year, month, day, 0, 0, 0);
    }

    CCalendarCtrl calendar;
};

const QColor kGreen(0, 180, 0);

TEST_F(CalendarCtrlTest, CreatePartsShowsTodaysMonthWithTodaySelected) {
    EXPECT_EQ(calendar.Month(), 9);
    EXPECT_EQ(calendar.Year(), 2003);
    EXPECT_EQ(calendar.SelectedCell(), 7);
    EXPECT_EQ(calendar.GetDate(), Day(2003, 9, 8));
    EXPECT_EQ(calendar.findChild<QComboBox*>(QStringLiteral("dateTimeDlg.month")),
              calendar.MonthList());
    EXPECT_EQ(calendar.findChild<QComboBox*>(QStringLiteral("dateTimeDlg.year")),
              calendar.YearList());
    EXPECT_EQ(calendar.MonthList()->count(), 12);
    EXPECT_EQ(calendar.MonthList()->currentText(), QStringLiteral("September"));
    EXPECT_EQ(calendar.MonthList()->itemText(9), QStringLiteral("October"));
    EXPECT_EQ(calendar.YearList()->count(), 48);
    EXPECT_EQ(calendar.YearList()->itemText(47), QStringLiteral("2050"));
    EXPECT_EQ(calendar.YearList()->currentText(), QStringLiteral("2003"));
    EXPECT_EQ(calendar.CaptionPanel()->objectName(), QStringLiteral("dateTimeDlg.caption"));
    EXPECT_EQ(calendar.CaptionPanel()->Text(), QStringLiteral("September 2003"));
    EXPECT_EQ(calendar.accessibleName(), QStringLiteral("September 2003"));
    EXPECT_EQ(calendar.accessibleDescription(), QStringLiteral("Selected: 8 September 2003"));
    // As assistive technology reads it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&calendar);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("September 2003"));
    EXPECT_EQ(accessible->text(QAccessible::Description),
              QStringLiteral("Selected: 8 September 2003"));
    // The lists sit top right, the caption top left; the grid starts below them.
    EXPECT_EQ(calendar.YearList()->geometry().right(), 309);
    EXPECT_EQ(calendar.CaptionPanel()->geometry().left(), 0);
    EXPECT_GT(calendar.Grid().gridTop, calendar.CaptionPanel()->geometry().bottom());
    EXPECT_EQ(PixelIn(7), kGreen);
    EXPECT_NE(PixelIn(8), kGreen);
}

TEST_F(CalendarCtrlTest, SetDateShowsItsMonthAndOctoberCaption) {
    calendar.SetDate(DateTime::FromParts(2007, 10, 24, 13, 14, 15));
    EXPECT_EQ(calendar.GetDate(), Day(2007, 10, 24));  // the time of day is not kept
    EXPECT_EQ(calendar.CaptionPanel()->Text(), QStringLiteral("Oktober 2007"));
    EXPECT_EQ(calendar.MonthList()->currentText(), QStringLiteral("October"));
    EXPECT_EQ(calendar.YearList()->currentText(), QStringLiteral("2007"));
    EXPECT_EQ(calendar.accessibleDescription(), QStringLiteral("Selected: 24 October 2007"));
    EXPECT_EQ(PixelIn(calendar.SelectedCell()), kGreen);

    // A year outside the list leaves it without a selection; the month is shown all the same.
    calendar.SetDate(Day(1999, 1, 15));
    EXPECT_EQ(calendar.YearList()->currentIndex(), -1);
    EXPECT_EQ(calendar.CaptionPanel()->Text(), QStringLiteral("January 1999"));
    EXPECT_EQ(calendar.GetDate(), Day(1999, 1, 15));

    // An invalid value has no month to show.
    calendar.SetDate(DateTime::Invalid());
    EXPECT_EQ(calendar.GetDate(), Day(1999, 1, 15));
}

TEST_F(CalendarCtrlTest, ClicksSelectDaysOfTheShownMonthOnly) {
    Click(9);
    EXPECT_EQ(calendar.GetDate(), Day(2003, 9, 10));
    EXPECT_EQ(PixelIn(9), kGreen);
    EXPECT_NE(PixelIn(7), kGreen);
    EXPECT_EQ(calendar.accessibleDescription(), QStringLiteral("Selected: 10 September 2003"));

    // 1 October in grey, a cell border, the header row: nothing changes.
    Click(31);
    const PixelRect& cell = calendar.Grid().cells[3];
    QTest::mouseClick(&calendar, Qt::LeftButton, {}, QPoint(cell.left, cell.top + 5));
    const PixelRect& header = calendar.Grid().header[2];
    QTest::mouseClick(&calendar, Qt::LeftButton, {}, QPoint(header.left + 5, header.top + 5));
    QTest::mouseClick(&calendar, Qt::RightButton, {}, CellCentre(20));
    EXPECT_EQ(calendar.SelectedCell(), 9);
    EXPECT_NE(PixelIn(31), kGreen);

    // June 2003 starts on a Sunday: its first six cells are May's.
    calendar.SetDate(Day(2003, 6, 1));
    Click(2);
    EXPECT_EQ(calendar.GetDate(), Day(2003, 6, 1));
    Click(6 + 29);
    EXPECT_EQ(calendar.GetDate(), Day(2003, 6, 30));
}

TEST_F(CalendarCtrlTest, ArrowKeysAndEnterOrSpacePickADay) {
    calendar.setFocus();
    ASSERT_TRUE(testing::Eventually([&] { return calendar.hasFocus(); }));
    QTest::keyClick(&calendar, Qt::Key_Right);
    QTest::keyClick(&calendar, Qt::Key_Down);
    EXPECT_EQ(calendar.FocusCell(), 15);
    EXPECT_EQ(calendar.accessibleDescription(),
              QStringLiteral("Selected: 8 September 2003; cursor: 16 September 2003"));
    EXPECT_EQ(calendar.GetDate(), Day(2003, 9, 8));  // moving alone selects nothing
    QTest::keyClick(&calendar, Qt::Key_Return);
    EXPECT_EQ(calendar.GetDate(), Day(2003, 9, 16));
    EXPECT_EQ(calendar.accessibleDescription(), QStringLiteral("Selected: 16 September 2003"));

    // Down to the last row: 6 October is grey and cannot be picked; back up, Space picks 29th.
    for (int i = 0; i < 5; ++i) QTest::keyClick(&calendar, Qt::Key_Down);
    EXPECT_EQ(calendar.FocusCell(), 36);
    EXPECT_EQ(calendar.accessibleDescription(),
              QStringLiteral("Selected: 16 September 2003; cursor: 7 October 2003 (other month)"));
    QTest::keyClick(&calendar, Qt::Key_Space);
    EXPECT_EQ(calendar.GetDate(), Day(2003, 9, 16));
    QTest::keyClick(&calendar, Qt::Key_Up);
    QTest::keyClick(&calendar, Qt::Key_Space);
    EXPECT_EQ(calendar.GetDate(), Day(2003, 9, 30));
}

TEST_F(CalendarCtrlTest, MonthAndYearListsKeepTheDayNumberWithinTheMonth) {
    calendar.SetDate(Day(2003, 8, 31));
    // The month list by keyboard: August → September has no 31st.
    calendar.MonthList()->setFocus();
    QTest::keyClick(calendar.MonthList(), Qt::Key_Down);
    EXPECT_EQ(calendar.Month(), 9);
    EXPECT_EQ(calendar.CaptionPanel()->Text(), QStringLiteral("September 2003"));
    EXPECT_EQ(calendar.GetDate(), Day(2003, 9, 30));
    EXPECT_EQ(PixelIn(calendar.SelectedCell()), kGreen);

    calendar.SetDate(Day(2008, 2, 29));
    calendar.YearList()->setCurrentIndex(2007 - 2003);
    EXPECT_EQ(calendar.GetDate(), Day(2007, 2, 28));
    calendar.MonthList()->setCurrentIndex(9);
    EXPECT_EQ(calendar.GetDate(), Day(2007, 10, 28));
    EXPECT_EQ(calendar.accessibleName(), QStringLiteral("Oktober 2007"));
}

}  // namespace
}  // namespace korva
