#pragma once
// Percent of the scan field (-100 .. 100) to the head's device units and back, for the three
// geometry pages, and the command texts they send. Each page keeps the rounding of its own
// constants, so the same percent can give a different device value on different pages.

#include <string>

namespace korva::geometry {

// Beam Stop: double constants. Device 0 is +100 %, 255 is -100 %.
int BeamStopToDevice(int percent);
int BeamStopToPercent(int device);

// Scanfail: the same formulas with single-precision constants (-80, -40 and 40 differ).
int ScanfailToDevice(int percent);
int ScanfailToPercent(int device);

// Projection gain: percent x 2.55 (single precision) as a "%<width>.0f" text; the number fields
// send width 3, the editor width 2. And back: device x 100/255 (single), truncated.
std::string GainDeviceText(int percent, int width);
int GainToPercent(int device);

}  // namespace korva::geometry
