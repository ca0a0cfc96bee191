/*
 * Converts between a page's percent of the scan field and the head's 0 .. 255 device numbers, and
 * formats and reads projection gain. Every integer result passes through Trunc, so it truncates
 * toward zero and saturates.
 */
#include "geometry/GeometryUnits.h"

#include <climits>
#include <cmath>
#include <cstdio>

namespace korva::geometry {
namespace {

// The pages' factors, the single-precision ones as the head's tools have always rounded them.
constexpr double kBeamStopToDevice = 1.275;
constexpr double kBeamStopToPercent = 0.7843137254901962;
constexpr double kScanfailToDevice = static_cast<double>(1.275f);
constexpr double kScanfailToPercent = static_cast<double>(200.0f / 255.0f);
constexpr double kGainToDevice = static_cast<double>(2.55f);
constexpr double kGainToPercent = static_cast<double>(100.0f / 255.0f);

// Truncation toward zero that saturates instead of overflowing for absurd device numbers.
int Trunc(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

// Shifts the percent to 0 .. 200, scales it, rounds half up and mirrors it. For Beam Stop, 0 %
// gives 100 x 1.275 + 0.5 = 128.0, and 255 - 128 = 127.
int ToDevice(int percent, double factor) {
    return Trunc(255.0 - Trunc((static_cast<double>(percent) + 100.0) * factor + 0.5));
}

// The inverse of ToDevice. Beam Stop device 127 gives 128 x 0.784 + 0.5 = 100.9, which truncates
// to 100; minus 100 gives 0 %.
int ToPercent(int device, double factor) {
    return Trunc(Trunc((255.0 - device) * factor + 0.5) - 100.0);
}

}  // namespace

int BeamStopToDevice(int percent) {
    return ToDevice(percent, kBeamStopToDevice);
}
int BeamStopToPercent(int device) {
    return ToPercent(device, kBeamStopToPercent);
}
int ScanfailToDevice(int percent) {
    return ToDevice(percent, kScanfailToDevice);
}
int ScanfailToPercent(int device) {
    return ToPercent(device, kScanfailToPercent);
}

std::string GainDeviceText(int percent, int width) {
    char text[64];
    std::snprintf(text, sizeof text, "%*.0f", width, static_cast<double>(percent) * kGainToDevice);
    return text;
}

// Unlike ToPercent, nothing is added before truncating and no offset is taken off.
int GainToPercent(int device) {
    return Trunc(static_cast<double>(device) * kGainToPercent);
}

}  // namespace korva::geometry
