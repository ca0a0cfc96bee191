#pragma once
// What a head told us about itself in its version answer. Each head has its own, kept by its
// session; the status request, the status page and the timer page read it through their
// request.

#include <string>

namespace korva {

struct DeviceVersion {
    std::string laserVersion = "1.0";
    std::string hardwareCode = "100";
    std::string hardwareRevision = "0503";

    // What a head is taken to be until it has answered.
    static const DeviceVersion& Defaults();
};

// A version text such as "4.2" read as a decimal number, whatever the process locale says;
// an empty or unreadable text gives 0. Trailing characters after the number are ignored.
double VersionNumber(const std::string& text);

}  // namespace korva
