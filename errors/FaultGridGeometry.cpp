#include "errors/FaultGridGeometry.h"

#include <algorithm>

namespace korva {

const std::array<const char*, 9> kFaultGridFaultNames = {"no function",
                                                         "no current",
                                                         "no voltage",
                                                         "powermodul defective",
                                                         "no control",
                                                         "no ntc",
                                                         "no modulation possible",
                                                         "too cold",
                                                         "too hot"};

const std::array<const char*, 5> kFaultGridRowNames = {"Diode:", "TEC:", "NLO:", "HS:", "RTC:"};

namespace {
constexpr const char* kNameGap = "  ";
constexpr int kHeaderHeight = 20;
// The name column is never narrower than this, and leaves this much room after its names.
constexpr int kMinNameColumnWidth = 40;
constexpr int kNameColumnPad = 4;
struct Indent {
    int x;
    int y;
};
constexpr std::array<Indent, 5> kNameIndents = {{{2, 5}, {5, 6}, {5, 6}, {9, 6}, {5, 6}}};

int NameColumnWidth(const FaultGridText& text) {
    int width = kMinNameColumnWidth;
    for (int i = 0; i < 5; ++i)
        width = std::max(width, kNameIndents[i].x + text.rowNames[i] + kNameColumnPad);
    return width;
}

// Half the gap between two fault names: the room each column leaves on either side.
int HalfGap(const FaultGridText& text, int k) {
    return (text.nameStarts[k + 1] - text.nameEnds[k]) / 2;
}
}  // namespace

std::string FaultGridHeader() {
    std::string header;
    for (const char* name : kFaultGridFaultNames) {
        if (!header.empty()) header += kNameGap;
        header += name;
    }
    return header;
}

FaultGridText MeasureFaultGridText(const std::function<int(const std::string&)>& advance) {
    FaultGridText text;
    for (int i = 0; i < 5; ++i) text.rowNames[i] = advance(kFaultGridRowNames[i]);
    // Prefixes of the line as it is drawn, so that kerning and spacing come out as they will.
    std::string prefix;
    for (int k = 0; k < 9; ++k) {
        if (k > 0) prefix += kNameGap;
        text.nameStarts[k] = advance(prefix);
        prefix += kFaultGridFaultNames[k];
        text.nameEnds[k] = advance(prefix);
    }
    return text;
}

FaultGridGeometry LayoutFaultGrid(const PixelRect& c, const FaultGridText& text) {
    FaultGridGeometry g;
    // Each row frame overlaps the previous one by a pixel so the borders are shared; the lower
    // rows take the remainder of the height division a pixel at a time.
    const int h = (c.bottom - c.top - kHeaderHeight) / 5;
    const int y0 = c.top + kHeaderHeight;
    const int y1 = y0 + h;
    const int y2 = y1 + h;
    const int y3 = y2 + h + 1;
    const int y4 = y3 + h + 2;
    const int r = c.right + 1;
    g.rows = {{{c.left, y0, r, y1},
               {c.left, y1 - 1, r, y2},
               {c.left, y2 - 1, r, y3},
               {c.left, y3 - 1, r, y4},
               {c.left, y4 - 1, r, c.bottom}}};
    const int nameWidth = NameColumnWidth(text);
    const int textLeft = c.left + nameWidth;
    g.header = {c.left, c.top, r, c.top + kHeaderHeight + 1};
    g.nameColumn = {c.left, c.top, textLeft, c.bottom};
    g.headerText = {textLeft, c.top + 2, c.right, c.top + kHeaderHeight + 1};
    for (int i = 0; i < 5; ++i) {
        const PixelRect& row = g.rows[i];
        g.nameText[i] = {row.left + kNameIndents[i].x, row.top + kNameIndents[i].y, row.right - 1,
                         row.bottom - 1};
    }
    // The first edge is the name column's right border; the others halve the gaps.
    g.columnEdges[0] = textLeft - 1;
    for (int k = 1; k < 9; ++k)
        g.columnEdges[k] = textLeft + text.nameEnds[k - 1] + HalfGap(text, k - 1);
    g.columnEdges[9] = c.right;
    return g;
}

int FaultGridMinimumWidth(const FaultGridText& text) {
    // The last name gets as much room after it as the gap before it gives it.
    return NameColumnWidth(text) + text.nameEnds[8] + HalfGap(text, 7) + 1;
}

PixelRect FaultCellRect(const FaultGridGeometry& grid, const PixelRect& client, int fault,
                        int source) {
    if (fault < 0 || fault > 8 || source < 0 || source > 4) return PixelRect{};
    const PixelRect& row = grid.rows[source];
    PixelRect cell{grid.columnEdges[fault], row.top, grid.columnEdges[fault + 1], row.bottom};
    cell.left = std::max(cell.left, client.left);
    cell.top = std::max(cell.top, client.top);
    cell.right = std::min(cell.right, client.right);
    cell.bottom = std::min(cell.bottom, client.bottom);
    if (cell.IsEmpty()) return PixelRect{};
    return cell;
}

}  // namespace korva
