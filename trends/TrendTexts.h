#pragma once
// What the trends window says in words and colours: the quantities' names (the status page's
// labels) and units, the modes by their lamps' names, each plot's description for a screen
// reader, and the cursor's readout. Texts are 8-bit like the head's (the degree sign is 0xB0);
// the window converts them as it converts the head's texts.

#include <cstdint>
#include <optional>
#include <string>

#include "trends/TrendAxis.h"
#include "trends/TrendReduction.h"
#include "trends/TrendSample.h"
#include "trends/TrendStore.h"

namespace korva {

// "Power", "Current Diode", "Temp. Diode", "Heat Sink", "NLO".
const char* QuantityName(Quantity q);
// "W", "A", "°C".
const char* QuantityUnit(Quantity q);

// "OFF", "TEST", "STANDBY", "RUN" (the lamps that light for them), "ADJUSTING", "Error".
const char* ModeName(HeadMode mode);

// The band behind the readings of a mode, as 0x00BBGGRR: the panel's green, lighter the less the
// head emits (STANDBY, TEST, RUN) in steps that are clearly apart, the unlit lamp's grey for OFF,
// the status line's olive yellow for ADJUSTING and the fault orange for Error; each as a tint on
// white, so that the readings drawn over it stay legible.
std::uint32_t ModeBandColorRef(HeadMode mode);

// "NLO 25.0 °C, min 24.8, max 25.3 in the last 10 min"; "NLO no reading, ..." when the newest
// report had none; "NLO no reading in the last 10 min" when the span holds none.
std::string DescribeQuantity(Quantity q, const TrendReduction& reduction, TrendSpan span);

// What the cursor stands on: "14:22:07 RUN: Power 100 W, Current Diode 1.8 A, ...", or the
// moment and what it was ("14:22:07: no answer from the head").
std::string CursorReadout(const TrendSample& entry, int utcOffsetSeconds);
// The same for the entry at `index` of the store; a folded report says how many reports it
// stands for and the range of each reading ("14:22:07 RUN, 12 reports: Power 250 W (248 to
// 252), ..."), and one that holds an error answer says so at the end.
std::string CursorReadout(const TrendStore& store, std::size_t index, int utcOffsetSeconds);

}  // namespace korva
