#pragma once
// A status report ("?STAT MDRN KYON ILOF PW100 NT25.0 DT24.5 DC01.8 HT31.2 ACK") taken apart
// by its columns and tokens, as far as it fits. The status page shows these pieces and the
// trends record them, so the report's layout is written down here once.

#include <array>
#include <optional>
#include <string>

#include "status/StatusDisplay.h"

namespace korva {

// The head's operation modes, by the two letters it names them with.
enum class HeadMode { Off, Standby, Sleep, Run, Adjusting, Error };
constexpr int kHeadModes = 6;

// "OF" SB SL RN TC ER, or nothing for any other pair.
std::optional<HeadMode> ReadHeadMode(const std::string& letters);
const char* HeadModeLetters(HeadMode mode);

constexpr int kStatusValues = 5;

struct StatusReportParts {
    // The mode token (columns 6 to 9) begins with "MD"; without it the text is no report.
    bool hasModeToken = false;
    std::string modeLetters;       // the two characters after "MD", whatever they are
    std::optional<HeadMode> mode;  // the letters are one of the six modes
    // Each of these is read only when everything before it fitted.
    std::optional<bool> keySwitchOn;
    std::optional<bool> interlockOn;
    // The value texts (the characters after each token's name, as many as the slot takes), in
    // ValueField order; the first `valueCount` fitted, the rest were not read.
    std::array<std::string, kStatusValues> values;
    int valueCount = 0;
};

// `text` is a line that begins with "?STAT".
StatusReportParts SplitStatusReport(const std::string& text);

}  // namespace korva
