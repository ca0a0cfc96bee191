#pragma once
// What korva-relay is told on its command line: the head's serial port, where to serve the
// relay interface, where panels are called back, and which hosts may use it.

#include <cstdint>
#include <string>
#include <vector>

namespace korva::relay {

struct RelayOptions {
    std::string device;  // "COM1", "/dev/ttyUSB0", a pseudo-terminal's path
    std::string listenAddress = "0.0.0.0";
    std::uint16_t port = 1004;
    std::uint16_t callbackPort = 1005;
    // Hosts allowed to call us and to be called back.
    std::vector<std::string> allow{"127.0.0.1"};
    bool verbose = false;
    bool help = false;
};

// False with a message for the operator when the arguments do not make sense.
bool ParseRelayOptions(int argc, const char* const* argv, RelayOptions& options,
                       std::string& error);
const char* RelayHelp();

}  // namespace korva::relay
