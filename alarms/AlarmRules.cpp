/*
 * Collects what the alarm rules read from a head into one AlarmInputs and writes the texts of the
 * limit alarms. A limit number is rounded to tenths and written without a decimal when it is
 * whole. The same limit therefore always gives the same text.
 */
#include "alarms/AlarmRules.h"

#include <cmath>
#include <cstdio>

#include "head/Head.h"

namespace korva {

AlarmInputs InputsOf(bool started, const HeadState& state, const HeadStatus& status) {
    AlarmInputs in;
    in.started = started;
    in.online = state.online;
    in.notSupported = state.notSupported;
    in.terminal = state.terminal;
    in.ended = state.ended;
    // The not-supported text takes precedence, then "online", and otherwise the head's ticker
    // text.
    in.stateLine = state.notSupported ? kNotSupportedText
                   : state.online     ? std::string("online")
                                      : state.tickerText;
    in.faults = status.Faults();
    in.diode = status.Reading(Quantity::DiodeTemperature);
    in.heatSink = status.Reading(Quantity::HeatSink);
    in.nlo = status.Reading(Quantity::Nlo);
    in.mode = status.Mode();
    in.keySwitchOn = status.KeySwitchOn();
    in.interlockOn = status.InterlockOn();
    return in;
}

std::string LimitNumber(float limit) {
    char text[32];
    // One decimal at most: the head reports tenths.
    const float tenths = std::round(limit * 10.0f) / 10.0f;
    if (tenths == std::round(tenths))
        std::snprintf(text, sizeof text, "%.0f", static_cast<double>(tenths));
    else
        std::snprintf(text, sizeof text, "%.1f", static_cast<double>(tenths));
    return text;
}

std::string LimitText(LimitPart part, float limit) {
    // For a part outside the enum the name stays empty.
    const char* name = "";
    switch (part) {
        case LimitPart::Diode:
            name = "Diode";
            break;
        case LimitPart::HeatSink:
            name = "Heat sink";
            break;
        case LimitPart::Nlo:
            name = "NLO";
            break;
    }
    // The literal is split after the single 0xB0 degree byte, because "\xB0C" would be read as one
    // longer hex escape that swallows the C.
    return std::string(name) + " temperature above " + LimitNumber(limit) +
           " \xB0"
           "C";
}

}  // namespace korva
