/*
 * Reads level-request answers for the beam mode: an acknowledged level report yields its mode
 * letter, and an acknowledged mode command yields Acknowledged.
 */
#include "status/BeamModeReply.h"

#include "link/SafeMid.h"

namespace korva {

std::string BeamModeLetter(const std::string& text, long from) {
    const long levelEnd = Find(text, " ", from);
    if (levelEnd < 0) return {};
    const long letterEnd = Find(text, " ", levelEnd + 1);
    if (letterEnd < 0) return {};
    // "?LEV 50 M ACK" with from 5: the level ends at 7 and the letter ends at 9, giving "M".
    return SafeMid(text, levelEnd + 1, letterEnd - levelEnd - 1);
}

BeamModeAnswer ReadBeamModeAnswer(const std::string& text) {
    if (text.empty()) return BeamModeAnswer::None;
    const bool acknowledged = Contains(text, "ACK");
    const long level = Find(text, "?LEV");
    if (level >= 0 && acknowledged) {
        // The level in the same answer belongs to the status page, not to this one.
        const std::string letter = BeamModeLetter(text, level + 5);
        if (letter == "M") return BeamModeAnswer::Modulated;
        if (letter == "F") return BeamModeAnswer::Fixed;
        // An acknowledged level report with another letter, or none, stops here even if it also
        // names a mode command.
        return BeamModeAnswer::None;
    }
    if (acknowledged && (Contains(text, "!MODUL") || Contains(text, "!FIXED")))
        return BeamModeAnswer::Acknowledged;
    return BeamModeAnswer::None;
}

}  // namespace korva
