#pragma once
// The month calendar's arithmetic without a window: which day each of the 42 cells shows, where
// the cells, lists and caption lie, the caption text, and which cell a click or a key reaches.

#include <array>
#include <cstdint>
#include <string>

#include "widgets/PixelRect.h"

namespace korva::calendar {

constexpr int kCells = 42;
constexpr int kColumns = 7;
constexpr int kFirstYear = 2003;
constexpr int kLastYear = 2050;

constexpr std::uint32_t kOtherMonthColor = 0x969696;  // grey
constexpr std::uint32_t kDayColor = 0xB40000;         // blue 180
constexpr std::uint32_t kSelectionColor = 0x00B400;   // green 180
constexpr std::uint32_t kCaptionTextColor = 0xA00000;

// The weekday of day 1: 2 (Monday) … 7 (Saturday), 8 (Sunday).
int FirstWeekday(int month, int year);
// Where day 1 sits in a Monday-first week: 0..6.
int FirstWeekdayOffset(int month, int year);
// 28 … 31 for a real month and year.
int DaysInMonth(int month, int year);

struct CellContent {
    int day = 0;
    int month = 0;  // 1..12: the previous, shown or next month
    bool shownMonth = false;
    std::uint32_t color = kOtherMonthColor;
};
// What cell 0..41 shows while `month` of `year` is on display.
CellContent CellDay(int cell, int month, int year);
// The cell of day 1.. of the shown month.
int CellOfDay(int day, int month, int year);

// The child controls' rectangles for a client rectangle; the caption's height follows the month
// list's closed field (`listFieldHeight`).
struct PartRects {
    PixelRect yearList;   // the opened list's extent
    PixelRect monthList;  // ditto
    PixelRect caption;
};
PartRects LayoutParts(const PixelRect& client, int listFieldHeight);

// The grid: a header row of weekday names and six weeks; neighbouring cells share their border.
struct GridLayout {
    int gridTop = 0;
    std::array<PixelRect, kColumns> header{};
    std::array<PixelRect, kCells> cells{};
};
GridLayout LayoutGrid(const PixelRect& client, int captionHeight);

// "Mon" … "Sun".
const char* WeekdayName(int column);
// The month list's entries: "January" … "December"; "" outside 1..12.
const char* MonthListName(int month);
// The caption, "September 2003"; month 10 reads "Oktober" here.
std::string Caption(int month, int year);

// The day cell under a click, or -1: the point must lie inside a cell shrunk by one pixel on
// every side (borders belong to no cell), and the cell must hold a day of the shown month.
int HitTest(const GridLayout& grid, int x, int y, int month, int year);

// After the month or year changed: the cell of the day selected before, clamped to the new
// month's last day, so the selection always names a real date of the shown month.
int CellAfterMonthChange(int selectedCell, int oldMonth, int oldYear, int newMonth, int newYear);

// Keyboard movement of the focused cell: left/right one day, up/down one week, within 0..41.
enum class Move { Left, Right, Up, Down };
int MoveFocus(int cell, Move move);

}  // namespace korva::calendar
