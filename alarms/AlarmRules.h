#pragma once
// The alarm rules of one head in plain terms: the temperature limits a head may not pass, what
// the rules read from a head, and the alarms' texts. A text names its condition and stays the
// same from raise to clear, so that whoever is told can match the two.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "status/StatusReport.h"

namespace korva {

struct HeadState;
class HeadStatus;

// Degrees Celsius; a reading above its limit raises the alarm.
struct AlarmLimits {
    float diode = 35.0f;
    float heatSink = 45.0f;
    float nlo = 35.0f;

    bool operator==(const AlarmLimits& other) const {
        return diode == other.diode && heatSink == other.heatSink && nlo == other.nlo;
    }
};

// A head that does not answer raises its alarm after this long: a single lost poll, a reconnect
// or a relay's short hiccup is not worth waking anybody for.
constexpr std::int64_t kSilentAlarmMs = 10000;

// What the rules read from a head, at one moment.
struct AlarmInputs {
    bool started = false;  // a link was chosen: a head never connected is not missed
    bool online = false;
    bool notSupported = false;
    bool terminal = false;            // the operator has the line in terminal mode
    bool ended = false;               // let go at the program's end
    std::string stateLine;            // "Laser not responding!", "COM-Port ... not available!", ...
    std::vector<std::string> faults;  // active, in the Error History's words
    std::optional<float> diode, heatSink, nlo;
    std::optional<HeadMode> mode;
    std::optional<bool> keySwitchOn, interlockOn;
};

AlarmInputs InputsOf(bool started, const HeadState& state, const HeadStatus& status);

// The texts (8-bit, as the head's own texts: the degree sign is 0xB0).
enum class LimitPart { Diode, HeatSink, Nlo };
std::string LimitText(LimitPart part, float limit);  // "Diode temperature above 35 °C"
inline constexpr const char* kNotRespondingText = "Laser not responding!";
inline constexpr const char* kOfflineText = "offline";
inline constexpr const char* kNotSupportedText = "device not supported!";
inline constexpr const char* kKeySwitchText = "Key switch off while asked to emit (RUN)";
inline constexpr const char* kInterlockText = "Interlock open while asked to emit (RUN)";

// "35", "35.5": a limit as the texts and the settings write it.
std::string LimitNumber(float limit);

}  // namespace korva
