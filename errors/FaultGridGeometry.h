#pragma once
// Where the Error History grid draws its frames, texts and cells. The column edges fall in the
// middle of the gaps between the header's fault names as the font in use draws them, and the
// name column is as wide as its longest row name; so the grid is laid out from text widths the
// widget measures. Only the last column follows the control's width; cells beyond the right
// edge are clipped away.

#include <array>
#include <functional>
#include <string>

#include "widgets/PixelRect.h"

namespace korva {

struct FaultGridGeometry {
    PixelRect header;                   // frame across the top
    PixelRect nameColumn;               // frame down the left
    PixelRect headerText;               // where the fault names are written
    std::array<PixelRect, 5> rows;      // one frame per part
    std::array<PixelRect, 5> nameText;  // where each part's name is written
    std::array<int, 10> columnEdges;    // fault k spans edge k to edge k + 1
};

// The fault names of the header, in column order (the header spells "powermodul").
extern const std::array<const char*, 9> kFaultGridFaultNames;
// The row names, short so that the name column stays narrow.
extern const std::array<const char*, 5> kFaultGridRowNames;
// The header line as drawn: the fault names with two spaces between them.
std::string FaultGridHeader();

// The texts' widths in the font in use, in pixels.
struct FaultGridText {
    std::array<int, 5> rowNames{};  // each row name's advance
    // Where each fault name begins and ends in the header line, from the line's origin.
    std::array<int, 9> nameStarts{};
    std::array<int, 9> nameEnds{};
};

// Measures the texts with `advance`, the width of a text in the font in use.
FaultGridText MeasureFaultGridText(const std::function<int(const std::string&)>& advance);

FaultGridGeometry LayoutFaultGrid(const PixelRect& client, const FaultGridText& text);

// The narrowest client that shows every name whole, the last column as roomy as the others.
int FaultGridMinimumWidth(const FaultGridText& text);

// The cell of fault `fault` (0..8) in part `source` (0..4), clipped to the client rectangle;
// empty when it lies outside or the indexes are out of range.
PixelRect FaultCellRect(const FaultGridGeometry& grid, const PixelRect& client, int fault,
                        int source);

}  // namespace korva
