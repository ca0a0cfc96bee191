// The month calendar's arithmetic: what each of the 42 cells holds, where the cells lie, the
// caption, which clicks select a day, and where the selection goes when the month changes.
#include <gtest/gtest.h>

#include <string>

#include "widgets/CalendarGrid.h"

namespace korva::calendar {
namespace {

// The grid as text, one entry per cell: the day number, with a '*' for other-month days.
std::string Row(int month, int year, int firstCell, int count) {
    std::string row;
    for (int i = firstCell; i < firstCell + count; ++i) {
        const CellContent c = CellDay(i, month, year);
        if (!row.empty()) row += ' ';
        row += std::to_string(c.day) + (c.shownMonth ? "" : "*");
    }
    return row;
}

struct MonthCase {
    const char* name;
    int month, year;
    int firstWeekday;  // 2 Monday … 8 Sunday
    int days;
    const char* firstWeek;  // cells 0..6
    const char* lastWeek;   // cells 35..41
};

class CalendarMonths : public ::testing::TestWithParam<MonthCase> {};

TEST_P(CalendarMonths, CellsShowTheMonthWithItsNeighboursInGrey) {
    const MonthCase& c = GetParam();
    EXPECT_EQ(FirstWeekday(c.month, c.year), c.firstWeekday);
    EXPECT_EQ(DaysInMonth(c.month, c.year), c.days);
    EXPECT_EQ(Row(c.month, c.year, 0, 7), c.firstWeek);
    EXPECT_EQ(Row(c.month, c.year, 35, 7), c.lastWeek);
    // Every day of the month sits in the cell the arithmetic gives for it, in blue.
    for (int day = 1; day <= c.days; ++day) {
        const CellContent content = CellDay(CellOfDay(day, c.month, c.year), c.month, c.year);
        EXPECT_EQ(content.day, day);
        EXPECT_EQ(content.month, c.month);
        EXPECT_EQ(content.color, kDayColor);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Months, CalendarMonths,
    ::testing::Values(
        MonthCase{"September2003StartsOnMonday", 9, 2003, 2, 30, "1 2 3 4 5 6 7",
                  "6* 7* 8* 9* 10* 11* 12*"},
        MonthCase{"June2003StartsOnSunday", 6, 2003, 8, 30, "26* 27* 28* 29* 30* 31* 1",
                  "30 1* 2* 3* 4* 5* 6*"},
        MonthCase{"February2007", 2, 2007, 5, 28, "29* 30* 31* 1 2 3 4", "5* 6* 7* 8* 9* 10* 11*"},
        MonthCase{"February2008", 2, 2008, 6, 29, "28* 29* 30* 31* 1 2 3", "3* 4* 5* 6* 7* 8* 9*"},
        MonthCase{"January2006", 1, 2006, 8, 31, "26* 27* 28* 29* 30* 31* 1",
                  "30 31 1* 2* 3* 4* 5*"},
        MonthCase{"December2008", 12, 2008, 2, 31, "1 2 3 4 5 6 7", "5* 6* 7* 8* 9* 10* 11*"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CalendarGrid, TrailingCellsContinueIntoTheNextMonth) {
    // February 2008 (29 days from cell 4): March 1, 2, … follow in grey; December's go to January.
    EXPECT_EQ(CellDay(33, 2, 2008).day, 1);
    EXPECT_EQ(CellDay(33, 2, 2008).month, 3);
    EXPECT_EQ(CellDay(33, 2, 2008).color, kOtherMonthColor);
    EXPECT_EQ(CellDay(32, 2, 2008).day, 29);
    EXPECT_EQ(CellDay(31, 2, 2007).day, 1);  // 28 days from cell 3
    EXPECT_EQ(CellDay(41, 12, 2008).month, 1);
    EXPECT_EQ(CellDay(0, 1, 2006).month, 12);
}

TEST(CalendarGrid, CaptionSpellsOctoberAsItAlwaysHas) {
    EXPECT_EQ(Caption(9, 2003), "September 2003");
    EXPECT_EQ(Caption(10, 2003), "Oktober 2003");
    EXPECT_EQ(Caption(10, 2050), "Oktober 2050");
    EXPECT_EQ(Caption(12, 1999), "December 1999");
    EXPECT_STREQ(MonthListName(10), "October");
    EXPECT_STREQ(MonthListName(1), "January");
    EXPECT_STREQ(MonthListName(13), "");
    EXPECT_STREQ(WeekdayName(0), "Mon");
    EXPECT_STREQ(WeekdayName(6), "Sun");
    EXPECT_EQ(CellOfDay(8, 9, 2003), 7);
}

TEST(CalendarGrid, PartsSitAlongTheTopEdge) {
    const PartRects parts = LayoutParts(PixelRect{0, 0, 310, 180}, 22);
    EXPECT_EQ(parts.yearList, (PixelRect{240, 0, 310, 120}));
    EXPECT_EQ(parts.monthList, (PixelRect{130, 0, 230, 120}));
    EXPECT_EQ(parts.caption, (PixelRect{0, 1, 120, 22}));
}

TEST(CalendarGrid, SixWeeksFillTheRestAndNeighboursShareABorder) {
    // 310 / 7 = 44.3 → 44; grid top 0 + 20 + 10 = 30; rows (180 - 30) / 7 = 21; header 24.
    const GridLayout g = LayoutGrid(PixelRect{0, 0, 310, 180}, 20);
    EXPECT_EQ(g.gridTop, 30);
    EXPECT_EQ(g.header[0], (PixelRect{0, 30, 45, 54}));
    EXPECT_EQ(g.header[6], (PixelRect{264, 30, 310, 54}));
    EXPECT_EQ(g.cells[0], (PixelRect{0, 53, 45, 75}));
    EXPECT_EQ(g.cells[1], (PixelRect{44, 53, 89, 75}));
    EXPECT_EQ(g.cells[7], (PixelRect{0, 74, 45, 96}));
    EXPECT_EQ(g.cells[41], (PixelRect{264, 158, 310, 180}));
    // With an offset client rectangle everything moves along.
    const GridLayout moved = LayoutGrid(PixelRect{10, 5, 320, 185}, 20);
    EXPECT_EQ(moved.cells[0], (PixelRect{10, 58, 55, 80}));
}

TEST(CalendarGrid, ClicksSelectOnlyInsideADayOfTheShownMonth) {
    const GridLayout g = LayoutGrid(PixelRect{0, 0, 310, 180}, 20);
    struct Click {
        int x, y, month, year, cell;
    };
    const Click clicks[] = {
        {20, 60, 9, 2003, 0},     // day 1 of September 2003
        {1, 54, 9, 2003, 0},      // just inside the shrunk cell
        {0, 60, 9, 2003, -1},     // the left border
        {44, 60, 9, 2003, -1},    // the shared border of cells 0 and 1
        {20, 53, 9, 2003, -1},    // the top border
        {20, 74, 9, 2003, -1},    // the row shared by cells 0 and 7
        {20, 75, 9, 2003, 7},     // just inside cell 7, day 8
        {20, 60, 6, 2003, -1},    // 26 May, grey in June 2003
        {290, 170, 9, 2003, -1},  // 12 October, grey
        {150, 20, 9, 2003, -1},   // above the grid
        {400, 60, 9, 2003, -1},   // beside it
    };
    for (const Click& c : clicks)
        EXPECT_EQ(HitTest(g, c.x, c.y, c.month, c.year), c.cell) << c.x << "," << c.y;
}

TEST(CalendarGrid, AMonthChangeKeepsTheDayNumberClampedToTheNewMonth) {
    // 31 August 2003 (cell 34) → September: day 30, cell 29 (the old position holds a grey day).
    EXPECT_EQ(CellAfterMonthChange(34, 8, 2003, 9, 2003), 29);
    // 29 February 2008 → 2007 by the year list: 28 February 2007.
    EXPECT_EQ(CellAfterMonthChange(CellOfDay(29, 2, 2008), 2, 2008, 2, 2007),
              CellOfDay(28, 2, 2007));
    // 8 September → October 2003: 8 October.
    EXPECT_EQ(CellAfterMonthChange(7, 9, 2003, 10, 2003), CellOfDay(8, 10, 2003));
    // Whatever was selected, the new cell holds a day of the shown month.
    for (int cell = 0; cell < kCells; ++cell)
        for (int month = 1; month <= 12; ++month)
            EXPECT_TRUE(
                CellDay(CellAfterMonthChange(cell, 1, 2006, month, 2007), month, 2007).shownMonth);
}

TEST(CalendarGrid, KeyboardFocusStaysInTheGrid) {
    EXPECT_EQ(MoveFocus(0, Move::Left), 0);
    EXPECT_EQ(MoveFocus(0, Move::Up), 0);
    EXPECT_EQ(MoveFocus(0, Move::Right), 1);
    EXPECT_EQ(MoveFocus(6, Move::Right), 7);  // on to next week's Monday
    EXPECT_EQ(MoveFocus(3, Move::Down), 10);
    EXPECT_EQ(MoveFocus(38, Move::Down), 38);
    EXPECT_EQ(MoveFocus(41, Move::Right), 41);
}

}  // namespace
}  // namespace korva::calendar
