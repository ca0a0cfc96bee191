/*
 * Date arithmetic and geometry for the calendar, holding no state: it maps each cell of six rows
 * of seven, Monday first, to a day of the shown month or a neighbouring one and back, pixels to
 * cells and arrow moves to cells, and lays out the parts and cells.
 */
#include "widgets/CalendarGrid.h"

#include <algorithm>

#include "widgets/DateTime.h"

namespace korva::calendar {
namespace {

const char* const kWeekdays[kColumns] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char* const kListMonths[12] = {"January",   "February", "March",    "April",
                                     "May",       "June",     "July",     "August",
                                     "September", "October",  "November", "December"};
// The caption has always spelt October the German way; the list does not.
const char* const kCaptionMonths[12] = {"January",   "February", "March",    "April",
                                        "May",       "June",     "July",     "August",
                                        "September", "Oktober",  "November", "December"};

int PreviousMonth(int month) {
    return month == 1 ? 12 : month - 1;
}
int NextMonth(int month) {
    return month == 12 ? 1 : month + 1;
}

}  // namespace

// DayOfWeek's 1 becomes 8 so that, after FirstWeekdayOffset subtracts 2, it lands in the last
// column (Sunday) while 2 lands in column 0 (Monday).
int FirstWeekday(int month, int year) {
    const int dayOfWeek = DateTime::FromParts(year, month, 1, 0, 0, 0).DayOfWeek();
    if (dayOfWeek < 0) return 2;  // no such month: lay it out from Monday
    return dayOfWeek == 1 ? 8 : dayOfWeek;
}

int FirstWeekdayOffset(int month, int year) {
    return FirstWeekday(month, year) - 2;
}

// Finds the first day from 28 to 31 that IsValidDate rejects; e.g. February 2023 rejects 29 and
// gives 28.
int DaysInMonth(int month, int year) {
    for (int day = 28; day <= 31; ++day)
        if (!IsValidDate(year, month, day)) return day - 1;
    return 31;
}

CellContent CellDay(int cell, int month, int year) {
    const int g = FirstWeekdayOffset(month, year);
    const int n = DaysInMonth(month, year);
    CellContent content;
    // With offset g = 2 and a 31-day previous month, cell 0 shows 30 and cell 1 shows 31.
    if (cell < g) {
        // The previous month is taken in the shown year: December's length never varies, so
        // January's leading days come out right all the same.
        const int previous = PreviousMonth(month);
        content.day = DaysInMonth(previous, year) + cell - g + 1;
        content.month = previous;
        return content;
    }
    const int k = cell + 1 - g;
    // Past the last day the count restarts at 1: with g = 2 and n = 30, cell 32 gives k = 31, day
    // 1 of the next month.
    if (k > n) {
        content.day = k - n;
        content.month = NextMonth(month);
        return content;
    }
    content.day = k;
    content.month = month;
    content.shownMonth = true;
    content.color = kDayColor;
    return content;
}

int CellOfDay(int day, int month, int year) {
    return FirstWeekdayOffset(month, year) + day - 1;
}

PartRects LayoutParts(const PixelRect& c, int listFieldHeight) {
    PartRects parts;
    parts.yearList = {c.right - 70, c.top, c.right, c.top + 120};
    parts.monthList = {c.right - 180, c.top, c.right - 80, c.top + 120};
    parts.caption = {c.left, c.top + 1, c.right - 190, c.top + listFieldHeight};
    return parts;
}

GridLayout LayoutGrid(const PixelRect& c, int captionHeight) {
    GridLayout grid;
    // Seven rows of height o share the area below the caption and a 10-pixel gap; the header row
    // takes the remainder. For 310 by 180 with a 20-pixel caption: w = 44, m = 30, o = 21, hh =
    // 24.
    const int w = static_cast<int>(static_cast<double>(c.right - c.left) / 7.0);
    const int m = c.top + captionHeight + 10;
    const int o = (c.bottom - m) / 7;
    const int hh = c.bottom - 6 * o - m;
    grid.gridTop = m;
    for (int col = 0; col < kColumns; ++col) {
        const int left = c.left + w * col;
        // Each cell reaches one pixel into its right neighbour and starts one pixel above the
        // bottom of the row above, so neighbours share a border line; the last column ends at the
        // client's right edge.
        const int right = col == kColumns - 1 ? c.right : c.left + w * (col + 1) + 1;
        grid.header[col] = {left, m, right, m + hh};
        for (int row = 0; row < 6; ++row)
            grid.cells[row * kColumns + col] = {left, m + hh - 1 + row * o, right,
                                                m + hh + (row + 1) * o};
    }
    return grid;
}

const char* WeekdayName(int column) {
    return column >= 0 && column < kColumns ? kWeekdays[column] : "";
}

const char* MonthListName(int month) {
    return month >= 1 && month <= 12 ? kListMonths[month - 1] : "";
}

std::string Caption(int month, int year) {
    const char* name = month >= 1 && month <= 12 ? kCaptionMonths[month - 1] : "";
    return std::string(name) + " " + std::to_string(year);
}

int HitTest(const GridLayout& grid, int x, int y, int month, int year) {
    for (int i = 0; i < kCells; ++i) {
        const PixelRect& r = grid.cells[i];
        // A cell's one-pixel border is no hit, and a grey day of another month returns -1 just as
        // a miss does.
        if (x >= r.left + 1 && x < r.right - 1 && y >= r.top + 1 && y < r.bottom - 1)
            return CellDay(i, month, year).shownMonth ? i : -1;
    }
    return -1;
}

int CellAfterMonthChange(int selectedCell, int oldMonth, int oldYear, int newMonth, int newYear) {
    int day = 1;
    if (selectedCell >= 0 && selectedCell < kCells) {
        const CellContent before = CellDay(selectedCell, oldMonth, oldYear);
        day = before.day;
    }
    // E.g. 31 January moved to February 2023 becomes day 28.
    day = std::clamp(day, 1, DaysInMonth(newMonth, newYear));
    return CellOfDay(day, newMonth, newYear);
}

int MoveFocus(int cell, Move move) {
    int next = cell;
    switch (move) {
        case Move::Left:
            next = cell - 1;
            break;
        case Move::Right:
            next = cell + 1;
            break;
        case Move::Up:
            next = cell - kColumns;
            break;
        case Move::Down:
            next = cell + kColumns;
            break;
    }
    return next >= 0 && next < kCells ? next : cell;
}

}  // namespace korva::calendar
