#pragma once
// Takes every line the link has received so far, in order, for tests of the engine.

#include <string>
#include <vector>

#include "link/DeviceLink.h"

namespace korva::testing {

inline std::vector<std::string> DrainReceived(CDeviceLink& link) {
    std::vector<std::string> lines;
    std::string line;
    while (link.TakeReceived(line)) lines.push_back(line);
    return lines;
}

}  // namespace korva::testing
