#pragma once
// What a head's tile in the Heads overview says and in which colours, worked out from the head
// without drawing: its name and link, the mode with its lamp, the readings, the active faults,
// the state line, and the same in one sentence for a screen reader. Texts are 8-bit (the head's
// Windows-1252: the degree sign is 0xB0), as everywhere below the widgets.

#include <string>
#include <vector>

namespace korva {

class Head;

// The ticker's colours: green online, olive a warning, orange a fault, grey offline.
enum class TileState { Online, Warning, Fault, Offline };
// The mode lamp: the status page's lamp colours; None for ADJUSTING, Error and no report.
enum class TileLamp { None, Off, Standby, Test, Run };

struct HeadTileLook {
    std::string name;
    std::string link;
    std::string mode;  // "RUN 60%", or "- - -" without a report
    TileLamp lamp = TileLamp::None;
    std::vector<std::string> readings;  // "Power 294W", "Diode 25.9\xB0C", ...
    std::vector<std::string> faults;    // "Diode: no current"
    std::string stateLine;              // "online", "Laser not responding!", ...
    // The head's active alarms (alarms/), in the order raised: "Diode temperature above 35 °C".
    std::vector<std::string> alarms;
    TileState state = TileState::Offline;
    // "Stage left: RUN 60 %, online, Power 294 W, Diode 25.9 °C, ...; faults: Diode: no current"
    std::string accessibleName;
};

HeadTileLook LookOf(const Head& head, std::vector<std::string> alarms = {});

// Heads with faults first, then in the order given; `faultsOnly` leaves the others out.
std::vector<const Head*> TileOrder(const std::vector<const Head*>& heads, bool faultsOnly);

}  // namespace korva
