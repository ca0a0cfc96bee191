#include "status/StatusReport.h"

#include "link/SafeMid.h"

namespace korva {
namespace {

const char* const kModeLetters[kHeadModes] = {"OF", "SB", "SL", "RN", "TC", "ER"};

// The value list, in the order the head sends it (which is ValueField's order).
struct ValueSlot {
    const char* name;
    int width;  // characters taken after the two-letter name
};
const ValueSlot kValueSlots[kStatusValues] = {
    {"PW", 3}, {"NT", 4}, {"DT", 4}, {"DC", 4}, {"HT", 4}};

// A key-switch or interlock token: "KY" or "IL" followed by "ON" or "OF".
std::optional<bool> ReadLampToken(const std::string& token, const char* name) {
    if (SafeMid(token, 0, 2) != name) return std::nullopt;
    const std::string value = SafeMid(token, 2, 2);
    if (value == "ON") return true;
    if (value == "OF") return false;
    return std::nullopt;
}

}  // namespace

std::optional<HeadMode> ReadHeadMode(const std::string& letters) {
    for (int i = 0; i < kHeadModes; ++i)
        if (letters == kModeLetters[i]) return static_cast<HeadMode>(i);
    return std::nullopt;
}

const char* HeadModeLetters(HeadMode mode) {
    return kModeLetters[static_cast<int>(mode)];
}

StatusReportParts SplitStatusReport(const std::string& text) {
    StatusReportParts parts;
    const std::string modeToken = SafeMid(text, 6, 4);
    if (SafeMid(modeToken, 0, 2) != "MD") return parts;
    parts.hasModeToken = true;
    parts.modeLetters = SafeMid(modeToken, 2, 2);
    parts.mode = ReadHeadMode(parts.modeLetters);
    if (!parts.mode) return parts;

    parts.keySwitchOn = ReadLampToken(SafeMid(text, 11, 4), "KY");
    if (!parts.keySwitchOn) return parts;
    parts.interlockOn = ReadLampToken(SafeMid(text, 16, 4), "IL");
    if (!parts.interlockOn) return parts;

    // Each token runs to the next space; the next one starts after it.
    const std::string list = SafeMid(text, 21);
    long position = 0;
    for (const ValueSlot& slot : kValueSlots) {
        const long space = Find(list, " ", position);
        const std::string token =
            space < 0 ? std::string() : SafeMid(list, position, space - position);
        if (!BeginsWith(token, slot.name)) break;
        parts.values[static_cast<std::size_t>(parts.valueCount++)] = SafeMid(token, 2, slot.width);
        position = space + 1;
    }
    return parts;
}

}  // namespace korva
