#pragma once
// Where the Error History grid draws its frames, texts and cells. The fault columns sit at fixed
// pixel positions chosen to fall between the header's names; only the last column follows the
// control's width, and cells beyond the right edge are clipped away.

#include <array>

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

// The header line: the fault names as they fit the fixed columns (it spells "powermodul").
extern const char* const kFaultGridHeader;
// The row names, as short as the name column allows.
extern const std::array<const char*, 5> kFaultGridRowNames;

FaultGridGeometry LayoutFaultGrid(const PixelRect& client);

// The cell of fault `fault` (0..8) in part `source` (0..4), clipped to the client rectangle;
// empty when it lies outside or the indexes are out of range.
PixelRect FaultCellRect(const FaultGridGeometry& grid, const PixelRect& client, int fault,
                        int source);

}  // namespace korva
