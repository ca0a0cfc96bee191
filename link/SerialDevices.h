#pragma once
// The serial devices present on this machine, so that a user with a USB adapter can pick it from
// the port list instead of guessing its path. Plain C++: reads directory entries only.

#include <string>
#include <vector>

namespace korva {

// Under `devRoot` (normally "/dev"): the links in serial/by-id (stable names, sorted), then
// ttyUSB<n> and ttyACM<n> in numeric order, each as `devRoot` + "/" + relative path. A by-id link
// whose device is gone is left out. A missing or unreadable folder contributes nothing.
std::vector<std::string> ListSerialDevices(const std::string& devRoot = "/dev");

}  // namespace korva
