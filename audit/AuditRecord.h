#pragma once
// One line of the audit trail: who did what to which head, and when. Plain data; AuditLine.h
// writes it as JSON and AuditTrail.h appends it to the file.

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korva {

struct AuditRecord {
    std::chrono::system_clock::time_point time;
    std::string user;    // the login name
    std::string host;    // the machine's name
    std::string head;    // the head's name
    std::string action;  // a short word: "mode", "terminal", "connect", "alarm", ...
    // The text sent to the head, without checksum; none for an action that sends nothing (an
    // empty command is a line sent with nothing in it).
    std::optional<std::string> command;
    // Further keys of the line, after the fixed ones, in this order (the link chosen, an alarm's
    // change and text). All values are strings.
    std::vector<std::pair<std::string, std::string>> extra;
};

}  // namespace korva
