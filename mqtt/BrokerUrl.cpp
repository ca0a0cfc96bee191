/*
 * Turns the operator's broker address into a BrokerUrl, writes one back for display, and checks a
 * topic prefix. Every check that fails returns through Fail with a reason in words. ParseBrokerUrl
 * and CheckTopicPrefix change their output argument only when they succeed.
 */
#include "mqtt/BrokerUrl.h"

#include <cctype>

namespace korva {

namespace {
// Writes the reason only when the caller asked for one, and always returns false so a check can
// return it directly.
bool Fail(std::string* problem, const std::string& text) {
    if (problem) *problem = text;
    return false;
}
// Empty text counts as not all digits, and a sign is refused.
bool AllDigits(const std::string& text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}
}  // namespace

bool ParseBrokerUrl(const std::string& text, BrokerUrl& url, std::string* problem) {
    // Built in a local copy and assigned to url only at the end, so a failed parse leaves the
    // caller's url as it was.
    BrokerUrl out;
    std::string rest;
    if (text.rfind("mqtt://", 0) == 0) {
        rest = text.substr(7);
    } else if (text.rfind("mqtts://", 0) == 0) {
        out.tls = true;
        // Only mqtts changes the port here; plain mqtt keeps the struct's 1883 unless a port is
        // given.
        out.port = 8883;
        rest = text.substr(8);
    } else {
        return Fail(problem, "the broker's address must begin with mqtt:// or mqtts://");
    }
    // A single trailing slash is harmless; any path is not ours to understand.
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    if (rest.find('/') != std::string::npos || rest.find('?') != std::string::npos)
        return Fail(problem, "the broker's address takes no path: mqtt://[USER@]HOST[:PORT]");
    // The last '@' splits, so "a@b@host" gives user "a@b" and host "host".
    const std::size_t at = rest.rfind('@');
    if (at != std::string::npos) {
        out.user = rest.substr(0, at);
        rest = rest.substr(at + 1);
        if (out.user.find(':') != std::string::npos)
            return Fail(problem,
                        "no password in the broker's address: use --mqtt-password-file or "
                        "KORVA_MQTT_PASSWORD");
        if (out.user.empty()) return Fail(problem, "the user name before '@' is empty");
    }
    std::string port;
    // For "[::1]:1884" the host is "::1", the text after the bracket is ":1884", and the port is
    // "1884".
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string::npos) return Fail(problem, "an IPv6 address lacks its ']'");
        out.host = rest.substr(1, close - 1);
        const std::string after = rest.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return Fail(problem, "unexpected text after the address");
            port = after.substr(1);
            if (port.empty()) return Fail(problem, "the port after ':' is empty");
        }
    } else {
        // The first colon splits, so an unbracketed "::1" leaves an empty host and fails below.
        const std::size_t colon = rest.find(':');
        out.host = rest.substr(0, colon);
        if (colon != std::string::npos) {
            port = rest.substr(colon + 1);
            if (port.empty()) return Fail(problem, "the port after ':' is empty");
        }
    }
    if (out.host.empty()) return Fail(problem, "the broker's address names no host");
    for (const char c : out.host)
        if (std::iscntrl(static_cast<unsigned char>(c)) || c == ' ')
            return Fail(problem, "the host name holds a blank or a control character");
    if (!port.empty()) {
        // The length check comes before stoi so a long digit string cannot overflow it. "00080"
        // passes as 80, and "65536" is out of range.
        if (!AllDigits(port) || port.size() > 5 || std::stoi(port) < 1 || std::stoi(port) > 65535)
            return Fail(problem, "the port must be a number from 1 to 65535, not '" + port + "'");
        out.port = std::stoi(port);
    }
    url = out;
    return true;
}

std::string ShowBrokerUrl(const BrokerUrl& url) {
    std::string text = url.tls ? "mqtts://" : "mqtt://";
    if (!url.user.empty()) text += url.user + "@";
    const bool v6 = url.host.find(':') != std::string::npos;
    text += v6 ? "[" + url.host + "]" : url.host;
    return text + ":" + std::to_string(url.port);
}

bool CheckTopicPrefix(std::string& prefix, std::string* problem) {
    std::string text = prefix;
    while (!text.empty() && text.back() == '/') text.pop_back();
    // A prefix of only slashes, such as "///", is empty once they are trimmed.
    if (text.empty()) return Fail(problem, "the topic prefix is empty");
    if (text.front() == '$') return Fail(problem, "a topic prefix may not begin with '$'");
    // With trailing slashes already gone, a leading or doubled '/' can only mean an empty level.
    if (text.find("//") != std::string::npos || text.front() == '/')
        return Fail(problem, "the topic prefix has an empty level");
    for (const char c : text) {
        if (c == '+' || c == '#')
            return Fail(problem, "the topic prefix may not hold the wildcards '+' or '#'");
        if (std::iscntrl(static_cast<unsigned char>(c)))
            return Fail(problem, "the topic prefix holds a control character");
    }
    prefix = text;
    return true;
}

}  // namespace korva
