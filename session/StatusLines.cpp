/*
 * Builds the status-line texts and palette indices and the About box's version line from the
 * head's answers, and sorts an error-request text into ignore, error output or error answer; each
 * function is pure, taking strings and returning values.
 */
#include "session/StatusLines.h"

namespace korva {

// Only the mode "ADJUSTING" gets the first background; every other text, the empty one included,
// shows green.
LineLook LaserStatusLook(const std::string& modeText) {
    return {"Laserstatus: " + modeText,
            modeText == "ADJUSTING" ? line_bg::kFirst : line_bg::kGreen};
}

LineLook BeamModeLook(const std::string& beamModeText) {
    if (beamModeText.empty()) return {"Beammode: - - - ", line_bg::kSecond};
    return {"Beammode: " + beamModeText, line_bg::kGreen};
}

LineLook BlankLaserStatusLook() {
    return {"Laserstatus: - - -", line_bg::kSecond};
}
LineLook BlankBeamModeLook() {
    return {"Beammode: - - -", line_bg::kSecond};
}

std::string PortNotAvailableText(const std::string& portName) {
    if (portName.empty()) return "COM-Port not available!";
    return "COM-Port '" + portName + "' not available!";
}

// E.g. "4.20": the point is at 1 and the size 4 reaches 1 + 3, so the final 0 becomes a space;
// "4.0" has size 3 and is left as it is.
std::string VersionLine(std::string laserVersion, const std::string& hardwareRevision) {
    const size_t point = laserVersion.find('.');
    if (point != std::string::npos && laserVersion.size() >= point + 3 &&
        laserVersion.back() == '0') {
        laserVersion.back() = ' ';
    }
    return "Laserversion: " + laserVersion + " (Rev. " + hardwareRevision + ")";
}

std::string VersionLineNotAvailable() {
    return "Laserversion: not available";
}

// Checked in this order, so a text with both marks routes as error output; "x -> y" yields " y"
// with its space, and no arrow yields an empty text.
ErrorRoute RouteErrorText(const std::string& text) {
    if (text.find("Error occured") != std::string::npos) {
        const size_t arrow = text.find("->");
        return {ErrorRoute::ErrorOutput,
                arrow == std::string::npos ? std::string() : text.substr(arrow + 2)};
    }
    const size_t answer = text.find("?ERROR");
    if (answer != std::string::npos) return {ErrorRoute::ErrorAnswer, text.substr(answer)};
    return {};
}

}  // namespace korva
