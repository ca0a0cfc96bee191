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

}  // namespace korva
