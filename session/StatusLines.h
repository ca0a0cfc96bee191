#pragma once
// What the main window's three status lines and the About box say, as plain functions: the
// texts and palette indices follow from the head's answers alone, so they are kept apart from
// the widgets that draw them.

#include <string>

namespace korva {

// Background indices of the status-line palettes.
namespace line_bg {
constexpr int kFirst = 0;   // laser line: olive yellow; beam-mode line and ticker: orange
constexpr int kSecond = 1;  // laser and beam-mode line: button face; ticker: olive yellow
constexpr int kGreen = 2;
}  // namespace line_bg

struct LineLook {
    std::string text;
    int background = 0;
};

LineLook LaserStatusLook(const std::string& modeText);
LineLook BeamModeLook(const std::string& beamModeText);
LineLook BlankLaserStatusLook();
LineLook BlankBeamModeLook();

// The error ticker's text after a failed port open.
std::string PortNotAvailableText(const std::string& portName);

// The About box's version line. A trailing "0" two or more places after the first point is
// shown as a space (4.20 reads "4.2 "), 4.0 stays as it is.
std::string VersionLine(std::string laserVersion, const std::string& hardwareRevision);
std::string VersionLineNotAvailable();

// What an error text of the error request asks the session to do.
struct ErrorRoute {
    enum Kind { Ignore, ErrorOutput, ErrorAnswer };
    Kind kind = Ignore;
    std::string text;  // the error output after "->", or the answer from "?ERROR" on
};
ErrorRoute RouteErrorText(const std::string& text);

}  // namespace korva
