// The Error History without its window: which cells error outputs mark, the number of errors,
// and where the grid puts its cells.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "errors/ErrorHistory.h"
#include "errors/FaultGridGeometry.h"

namespace korva {
namespace {

constexpr int kDiode = 0, kTec = 1;
constexpr int kNoFunction = 0, kNoCurrent = 1, kTooHot = 8;

int MarkedCount(const FaultGridMarks& marks) {
    int n = 0;
    for (int f = 0; f < FaultGridMarks::kFaults; ++f) {
        for (int s = 0; s < FaultGridMarks::kSources; ++s) n += marks.IsMarked(f, s);
    }
    return n;
}

TEST(ErrorHistoryTest, MarksAddUpAndNeverClear) {
    ErrorHistory history;
    EXPECT_TRUE(history.OnErrorOutput("EO2 DI0002 TE0200"));
    EXPECT_TRUE(history.Marks().IsMarked(kNoCurrent, kDiode));
    EXPECT_TRUE(history.Marks().IsMarked(kTooHot, kTec));
    EXPECT_EQ(MarkedCount(history.Marks()), 2);

    EXPECT_TRUE(history.OnErrorOutput("EO1 DI0001"));
    EXPECT_TRUE(history.Marks().IsMarked(kNoFunction, kDiode));
    EXPECT_TRUE(history.Marks().IsMarked(kNoCurrent, kDiode));
    EXPECT_TRUE(history.Marks().IsMarked(kTooHot, kTec));
    EXPECT_EQ(MarkedCount(history.Marks()), 3);
    EXPECT_EQ(history.Marks().Describe(), "Diode: no function, no current; TEC: too hot");
}

TEST(ErrorHistoryTest, EachOutputMarksOnlyItsOwnWords) {
    // The set is read afresh per output: a fault of an earlier output that is missing now must
    // not be mistaken for a fault of this one, nor must a zero or unreadable word mark anything.
    ErrorHistory history;
    history.OnErrorOutput("EO1 DI0002");
    history.OnErrorOutput("EO3 DI0000 NL00G1 RT0008 HS0100");
    EXPECT_EQ(MarkedCount(history.Marks()), 2);
    EXPECT_TRUE(history.Marks().IsMarked(7, 3));  // too cold, heat sink
}

TEST(ErrorHistoryTest, EchoAndEmptyOutputChangeNothing) {
    ErrorHistory history;
    history.OnErrorOutput("EO4 DI0002");
    EXPECT_FALSE(history.OnErrorOutput("EO D"));
    EXPECT_FALSE(history.OnErrorOutput("/EO D TE0200"));
    EXPECT_FALSE(history.OnErrorOutput(""));
    EXPECT_EQ(MarkedCount(history.Marks()), 1);
    EXPECT_EQ(history.ErrorCount(), "4");
}

TEST(ErrorHistoryTest, NumberOfErrors) {
    struct Case {
        const char* output;
        const char* count;  // after an earlier output that gave "7"
    };
    const Case cases[] = {
        {"EO12 DI0002 TE0200", "12"},
        {"EO12", "7"},          // no space after column 1: number kept
        {"XEO12 DI0002", "7"},  // does not begin with EO
        {"EO TE0200", ""},      // the space right after EO gives an empty number
        {"EOx9 DI0002", "x9"},  // taken as text
    };
    for (const Case& c : cases) {
        ErrorHistory history;
        EXPECT_EQ(history.ErrorCount(), "0");
        history.OnErrorOutput("EO7 RT0001");
        history.OnErrorOutput(c.output);
        EXPECT_EQ(history.ErrorCount(), c.count) << c.output;
    }
}

TEST(FaultGridMarksTest, OutOfRangeStoresNothing) {
    FaultGridMarks marks;
    EXPECT_FALSE(marks.MarkCell(10, 0, true));
    EXPECT_FALSE(marks.MarkCell(0, 5, true));
    EXPECT_FALSE(marks.MarkCell(-1, 0, true));
    EXPECT_FALSE(marks.Any());
    EXPECT_EQ(marks.Describe(), "No faults reported");
    EXPECT_TRUE(marks.MarkCell(9, 4, true));  // stored, though no fault is drawn there
    EXPECT_TRUE(marks.IsMarked(9, 4));
}

// Texts measured in a font whose every character is `width` pixels wide.
FaultGridText MonospaceText(int width) {
    return MeasureFaultGridText(
        [width](const std::string& text) { return width * static_cast<int>(text.size()); });
}

TEST(FaultGridGeometryTest, RowsShareBordersAndSpendTheRemainder) {
    const PixelRect client{0, 0, 700, 127};  // h = (127 - 20) / 5 = 21
    const FaultGridGeometry g = LayoutFaultGrid(client, MonospaceText(5));
    EXPECT_EQ(g.header, (PixelRect{0, 0, 701, 21}));
    EXPECT_EQ(g.nameColumn, (PixelRect{0, 0, 40, 127}));
    EXPECT_EQ(g.rows[0], (PixelRect{0, 20, 701, 41}));
    EXPECT_EQ(g.rows[1], (PixelRect{0, 40, 701, 62}));
    EXPECT_EQ(g.rows[2], (PixelRect{0, 61, 701, 84}));
    EXPECT_EQ(g.rows[3], (PixelRect{0, 83, 701, 107}));
    EXPECT_EQ(g.rows[4], (PixelRect{0, 106, 701, 127}));
    EXPECT_EQ(g.nameText[0], (PixelRect{2, 25, 700, 40}));
    EXPECT_EQ(g.nameText[3], (PixelRect{9, 89, 700, 106}));
    EXPECT_EQ(g.headerText, (PixelRect{40, 2, 700, 21}));
}

TEST(FaultGridGeometryTest, HeaderIsTheNamesTwoSpacesApart) {
    EXPECT_EQ(FaultGridHeader(),
              "no function  no current  no voltage  powermodul defective  no control  no ntc  no "
              "modulation possible  too cold  too hot");
}

// Whatever the font, every fault name lies whole inside its own column, the row names inside
// the name column, and the narrowest grid still shows the last name with room to spare.
TEST(FaultGridGeometryTest, ColumnsFollowTheNamesInAnyFont) {
    for (const int charWidth : {5, 7, 10}) {
        SCOPED_TRACE(charWidth);
        const FaultGridText text = MonospaceText(charWidth);
        const int minimum = FaultGridMinimumWidth(text);
        const FaultGridGeometry narrowest = LayoutFaultGrid({0, 0, minimum, 127}, text);
        const int textLeft = narrowest.headerText.left;
        for (int k = 0; k < 9; ++k) {
            SCOPED_TRACE(k);
            EXPECT_LT(narrowest.columnEdges[k], textLeft + text.nameStarts[k]);
            EXPECT_LT(textLeft + text.nameEnds[k], narrowest.columnEdges[k + 1]);
        }
        EXPECT_GE(minimum - (textLeft + text.nameEnds[8]), charWidth);
        for (int i = 0; i < 5; ++i) {
            EXPECT_LT(narrowest.nameText[i].left + text.rowNames[i], narrowest.nameColumn.right);
        }
        EXPECT_EQ(narrowest.columnEdges[0], narrowest.nameColumn.right - 1);

        // Wider, only the last column grows.
        const FaultGridGeometry wide = LayoutFaultGrid({0, 0, minimum + 200, 127}, text);
        for (int k = 0; k < 9; ++k) EXPECT_EQ(wide.columnEdges[k], narrowest.columnEdges[k]);
        EXPECT_EQ(wide.columnEdges[9], minimum + 200);
    }
    EXPECT_LT(FaultGridMinimumWidth(MonospaceText(5)), FaultGridMinimumWidth(MonospaceText(7)));
}

TEST(FaultGridGeometryTest, CellsClipAtTheRightEdge) {
    const FaultGridText text = MonospaceText(5);
    const PixelRect client{0, 0, 700, 127};
    const FaultGridGeometry g = LayoutFaultGrid(client, text);
    const std::array<int, 10>& e = g.columnEdges;
    EXPECT_EQ(FaultCellRect(g, client, 0, 0), (PixelRect{e[0], 20, e[1], 41}));
    EXPECT_EQ(FaultCellRect(g, client, 7, 4), (PixelRect{e[7], 106, e[8], 127}));
    EXPECT_EQ(FaultCellRect(g, client, 8, 1), (PixelRect{e[8], 40, 700, 62}));
    // Narrower than the columns: the last faults vanish, one is cut.
    const PixelRect narrow{0, 0, e[6] + 10, 127};
    const FaultGridGeometry n = LayoutFaultGrid(narrow, text);
    EXPECT_EQ(FaultCellRect(n, narrow, 6, 0), (PixelRect{e[6], 20, e[6] + 10, 41}));
    EXPECT_TRUE(FaultCellRect(n, narrow, 7, 0).IsEmpty());
    EXPECT_TRUE(FaultCellRect(n, narrow, 8, 0).IsEmpty());
    EXPECT_TRUE(FaultCellRect(n, narrow, 9, 0).IsEmpty());
}

}  // namespace
}  // namespace korva
