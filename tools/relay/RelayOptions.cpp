/*
 * Turns korva-relay's command line into a RelayOptions and holds the text printed for --help.
 * ParseRelayOptions walks the arguments in order, filling the caller's options over their
 * defaults, and stops at the first argument it cannot take, leaving a message for the operator in
 * error. Each value is checked as it is read: ports by ReadPort, addresses by IsIpv4, and allowed
 * panels also by WhyNotAHostAddress. An option given twice keeps its last value, except --allow,
 * whose lists add up.
 */
#include "tools/relay/RelayOptions.h"

#include <arpa/inet.h>

#include <cstdlib>

#include "remote/RemoteAddress.h"

namespace korva::relay {

namespace {

// `lowest` is 0 where the system may choose the port.
bool ReadPort(const std::string& text, long lowest, std::uint16_t& port) {
    char* end = nullptr;
    // strtol stops at the first character that is not a digit, so an end not at the terminator
    // means trailing text such as "80x"; a number too large for a long comes back as LONG_MAX and
    // fails the range test.
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < lowest || value > 65535) return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

bool IsIpv4(const std::string& text) {
    in_addr address{};
    // With AF_INET, inet_pton takes only the dotted four-part form, so a host name or an IPv6
    // address is refused.
    return ::inet_pton(AF_INET, text.c_str(), &address) == 1;
}

}  // namespace

const char* RelayHelp() {
    return R"(korva-relay: lets KORVA Control Deluxe on another PC drive the laser head on this one.

Usage: korva-relay --device PORT [options]

Serves the relay interface (DCE/RPC over TCP) for one panel at a time. Every text the panel
sends is written to the head's serial port as it stands (9600 baud, 8 data bits, no parity,
1 stop bit). What the head sends is split at carriage returns and each line, with its
carriage return, is handed to the attached panel by calling it back, in order.

  --device PORT          the head's port: COM1..COMn (/dev/ttyS0..), a device path such as
                         /dev/ttyUSB0, or the pseudo-terminal of korva-headsim
  --allow A[,B...]       IPv4 addresses of panels allowed to use the relay; they are also the
                         only addresses called back (default 127.0.0.1). Separate several
                         with commas or blanks ("A,B" or "A B" as one argument); may be
                         repeated. The unspecified (0.0.0.0), broadcast and multicast
                         addresses are refused.
  --listen ADDRESS       address to serve on (default 0.0.0.0, all)
  --port N               TCP port of the relay interface (default 1004; 0: one the system
                         chooses, named on the first line printed)
  --callback-port N      TCP port panels are called back on (default 1005)
  --verbose              print every call and every line on standard error
  --help                 this text

A panel attaches (RelayAttach) with the address it wants to be called back on; that address
must be one of --allow. Sends (RelaySend) are taken only from the host that attached, texts of
at most 1024 characters. A new attach replaces the previous panel.

A host not in --allow is disconnected as it connects. A host holds at most 4 connections and
all hosts together 16 (a host holding fewer takes the oldest of the host holding most); a
connection must bind and call within 3 s, and only calls keep it open for 10 s more. Refusals
are logged as counts, a few lines a second at most. Ports below 1024 need root or CAP_NET_BIND_SERVICE:
  sudo setcap cap_net_bind_service=+ep korva-relay
The firewall must let TCP 1004 in from the panel and TCP 1005 out to it.
Ends on SIGINT or SIGTERM. Exit status 2: the options were refused (starting again will not
help); 1: the port or the listening address could not be had.
)";
}

bool ParseRelayOptions(int argc, const char* const* argv, RelayOptions& options,
                       std::string& error) {
    bool allowGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as the value and moves i past it, so the value is never read as
        // an option; an option with nothing after it fails.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string text;
        // --help only sets a flag and parsing goes on, so an unknown option after it still fails.
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--device") {
            if (!value(options.device)) return false;
        } else if (arg == "--listen") {
            if (!value(options.listenAddress)) return false;
            if (!IsIpv4(options.listenAddress)) {
                error = "--listen: not an IPv4 address: " + options.listenAddress;
                return false;
            }
        } else if (arg == "--port" || arg == "--callback-port") {
            if (!value(text)) return false;
            std::uint16_t& port = arg == "--port" ? options.port : options.callbackPort;
            // The relay port may be 0 for one the system picks, but the callback port must be at
            // least 1: "--port 0" passes, while "--callback-port 0" is refused.
            if (!ReadPort(text, arg == "--port" ? 0 : 1, port)) {
                error = arg + ": not a port number: " + text;
                return false;
            }
        } else if (arg == "--allow") {
            if (!value(text)) return false;
            if (!allowGiven) options.allow.clear();
            allowGiven = true;
            // One argument may carry several addresses, split at commas or blanks, so that
            // a list kept in one environment variable ("10.0.0.7, 10.0.0.8") reaches us whole.
            std::size_t count = 0;
            std::size_t start = 0;
            while ((start = text.find_first_not_of(", \t", start)) != std::string::npos) {
                const std::size_t end = text.find_first_of(", \t", start);
                const std::string item = text.substr(start, end - start);
                if (!IsIpv4(item)) {
                    error = "--allow: not an IPv4 address: " + item;
                    return false;
                }
                // Such an address would let anyone attach and have us call back ourselves or
                // a whole network.
                const std::string why = WhyNotAHostAddress(item);
                // A non-empty text is the reason the address is refused.
                if (!why.empty()) {
                    error = "--allow: " + item + " cannot be a panel's address: it is " + why;
                    return false;
                }
                options.allow.push_back(item);
                ++count;
                start = end;
            }
            // An argument of separators only, such as ",", is an error rather than an empty allow
            // list.
            if (count == 0) {
                error = "--allow: no address given";
                return false;
            }
        } else {
            error = "unknown option " + arg + " (see --help)";
            return false;
        }
    }
    // Checked after all arguments, so --device may come anywhere; with --help it may be left out.
    if (!options.help && options.device.empty()) {
        error = "--device is required (see --help)";
        return false;
    }
    return true;
}

}  // namespace korva::relay
