#pragma once
// The status reports a simulated head sent, read from its traffic log apart from the panel's own
// readers, for end-to-end tests that compare what the panel recorded with what the head said.

#include <charconv>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/SimulatedHead.h"

namespace korva::testing {

struct SentStatus {
    std::string mode;  // the letters after "MD"
    double power = 0, current = 0, diodeTemp = 0, heatSink = 0, nlo = 0;
};

// Locale-proof: the test program's toolkit may have switched the C library to a decimal comma.
inline double SentNumber(const std::string& token) {
    double value = 0;
    std::from_chars(token.data() + 2, token.data() + token.size(), value);
    return value;
}

// The acknowledged "?STAT" reports the head sent, in order.
inline std::vector<SentStatus> SentStatusReports(const SimulatedHead& head) {
    std::vector<SentStatus> reports;
    for (const std::string& line : head.Sent()) {
        if (line.rfind("?STAT MD", 0) != 0 || line.find(" ACK") == std::string::npos) continue;
        SentStatus status;
        std::istringstream tokens(line);
        std::string token;
        while (tokens >> token) {
            const std::string name = token.substr(0, 2);
            if (name == "MD") status.mode = token.substr(2);
            if (name == "PW") status.power = SentNumber(token);
            if (name == "DC") status.current = SentNumber(token);
            if (name == "DT") status.diodeTemp = SentNumber(token);
            if (name == "HT") status.heatSink = SentNumber(token);
            if (name == "NT") status.nlo = SentNumber(token);
        }
        reports.push_back(status);
    }
    return reports;
}

}  // namespace korva::testing
