#pragma once
// Where the panel publishes: mqtt://[USER@]HOST[:PORT] or mqtts://... (TLS). The password never
// rides in the address (it would show in `ps` and in shell histories); it comes from a file or
// the environment. Also the topic prefix the operator may name.

#include <string>

namespace korva {

struct BrokerUrl {
    bool tls = false;
    std::string user;  // empty: none
    std::string host;  // a name or an address; IPv6 without its brackets
    int port = 1883;
};

// Reads `text`; false with the reason in words when it is not such an address.
bool ParseBrokerUrl(const std::string& text, BrokerUrl& url, std::string* problem);
// The address again, without a password: what the status line and the Messages log show.
std::string ShowBrokerUrl(const BrokerUrl& url);

// A topic prefix as given: levels separated by '/', none empty, no wildcard ('+', '#'), no
// control character, not starting with '$' (the broker's own topics). A trailing '/' is taken
// off. False with the reason when it cannot be used.
bool CheckTopicPrefix(std::string& prefix, std::string* problem);

}  // namespace korva
