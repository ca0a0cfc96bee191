#include "errors/FaultGridGeometry.h"

#include <algorithm>

namespace korva {

const char* const kFaultGridHeader =
    "no function  no current  no voltage  powermodul defective  no control  no ntc  no "
    "modulation possible  too cold  too hot";

const std::array<const char*, 5> kFaultGridRowNames = {"Diode:", "TEC:", "NLO:", "HS:", "RTC:"};

namespace {
constexpr int kHeaderHeight = 20;
constexpr int kNameColumnWidth = 40;
constexpr std::array<int, 9> kFixedEdges = {39, 102, 164, 225, 351, 411, 450, 586, 635};
struct Indent {
    int x;
    int y;
};
constexpr std::array<Indent, 5> kNameIndents = {{{2, 5}, {5, 6}, {5, 6}, {9, 6}, {5, 6}}};
}  // namespace

FaultGridGeometry LayoutFaultGrid(const PixelRect& c) {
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
    g.header = {c.left, c.top, r, c.top + kHeaderHeight + 1};
    g.nameColumn = {c.left, c.top, c.left + kNameColumnWidth, c.bottom};
    g.headerText = {c.left + kNameColumnWidth, c.top + 2, c.right, c.top + kHeaderHeight + 1};
    for (int i = 0; i < 5; ++i) {
        const PixelRect& row = g.rows[i];
        g.nameText[i] = {row.left + kNameIndents[i].x, row.top + kNameIndents[i].y, row.right - 1,
                         row.bottom - 1};
    }
    for (int k = 0; k < 9; ++k) g.columnEdges[k] = c.left + kFixedEdges[k];
    g.columnEdges[9] = c.right;
    return g;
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
