#pragma once
// Everything the simulated head remembers: its modes, its windows and gains, its time
// switches, its clock and its faults. A plain value; HeadSimulator changes it.

#include <array>
#include <string>
#include <vector>

#include "tools/headsim/HeadOptions.h"

namespace korva::headsim {

// A beam-stop or scan-fail window in device units (0 is +100 %, 255 is -100 %).
struct HeadWindow {
    int left = 255;
    int right = 0;
    int lower = 255;
    int upper = 0;
};

// One time switch (0 is the start-up setting).
struct HeadTimer {
    bool active = false;
    std::string state = "OF";  // "OF", "SL" or "RN" + level
    std::string beam = "M";    // "M" or "F"
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool dated = false;
    int day = 1;
    int month = 1;
    int year = 2000;
};

using FaultWords = std::array<unsigned, kFaultSources>;

// Hour counters, in seconds, in the order of the hours report.
enum HourCounter { kGeneralHours, kStandbyHours, kLaserHours, kPowerHours, kHourCounters };

// How far the readings have wandered from their usual values (--drift): temperatures in tenths
// of a degree, power in watts.
struct HeadDrift {
    int nlo = 0;
    int diode = 0;
    int heatSink = 0;
    int power = 0;
};

struct HeadState {
    bool checksumMode = false;
    bool remote = false;
    std::string mode = "OF";  // OF SB SL RN TC ER
    int level = 0;
    bool fixedBeam = false;
    bool keyOn = true;
    bool interlockOn = true;
    HeadWindow beamStop{229, 25, 229, 25};
    HeadWindow beamStopStored{229, 25, 229, 25};
    HeadWindow scanFail{242, 13, 242, 13};
    HeadWindow scanFailStored{242, 13, 242, 13};
    int gainX = 255;
    int gainY = 255;
    int gainXStored = 255;
    int gainYStored = 255;
    std::array<HeadTimer, 7> timers{};
    long long clockOffset = 0;  // head clock = PC civil time + offset, in seconds
    std::array<double, kHourCounters> hours{720000, 180000, 360000, 252000};
    FaultWords faults{};
    std::vector<FaultWords> errorHistory;
    HeadDrift drift;
};

}  // namespace korva::headsim
