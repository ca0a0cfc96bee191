#pragma once
// What the head told us about itself in its version answer. Program-wide because the main
// window, the status page, the status request and the timer page all read it.

#include <string>

namespace korva {

struct DeviceVersion {
    std::string laserVersion = "1.0";
    std::string hardwareCode = "100";
    std::string hardwareRevision = "0503";

    // The one instance of the running program.
    static DeviceVersion& Current();
    // Back to the values the program starts with (tests, and nothing else).
    static void ResetToDefaults();
};

// A version text such as "4.2" read as a decimal number, whatever the process locale says;
// an empty or unreadable text gives 0. Trailing characters after the number are ignored.
double VersionNumber(const std::string& text);

}  // namespace korva
