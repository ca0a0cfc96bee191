#pragma once
// Reading the answers that concern the beam mode: the letter of a level report and the
// acknowledgements of "!MODUL" and "!FIXED". Shared by the status page and the beam mode page.

#include <string>

namespace korva {

// The beam-mode letter of a level report: the token after the first space at or after `from`
// (the space that ends the level), up to the following space. Empty when either space is
// missing.
std::string BeamModeLetter(const std::string& text, long from);

enum class BeamModeAnswer {
    None,          // nothing for the beam mode page
    Modulated,     // an acknowledged level report with the letter M
    Fixed,         // an acknowledged level report with the letter F
    Acknowledged,  // the head acknowledged "!MODUL" or "!FIXED"
};

// What a reply of the level request tells the beam mode page.
BeamModeAnswer ReadBeamModeAnswer(const std::string& text);

}  // namespace korva
