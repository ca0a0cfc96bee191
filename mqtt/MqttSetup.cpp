/*
 * Checks the operator's broker choice and turns it into MqttOptions. The address, the prefix, the
 * CA file and the password source are checked in that order, and the first problem ends the check
 * with a message that names the option. `options` is written only on success, so a failure leaves
 * the caller's options unchanged.
 */
#include "mqtt/MqttSetup.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "mqtt/MqttMessages.h"

namespace korva {

namespace {
bool Fail(std::string* problem, const std::string& text) {
    // `problem` may be null; the result is then only false.
    if (problem) *problem = text;
    return false;
}
// Opened and read, or the system's reason.
bool Readable(const std::string& path, std::string* firstLine, std::string* reason) {
    // Binary mode keeps line endings as they are; a trailing '\r' is removed below, so
    // "secret\r\n" gives "secret".
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *reason = std::strerror(errno);
        return false;
    }
    std::string line;
    std::getline(in, line);
    // An empty file sets only eof and fail, not bad, so it counts as readable and gives an empty
    // first line.
    if (in.bad()) {
        *reason = std::strerror(errno);
        return false;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (firstLine) *firstLine = line;
    return true;
}
}  // namespace

bool ResolveMqtt(const MqttChoice& choice, const char* environmentPassword,
                 const std::string& hostName, MqttOptions& options, std::string* problem) {
    MqttOptions out;
    std::string reason;
    if (!ParseBrokerUrl(choice.url, out.url, &reason))
        return Fail(problem, "--mqtt '" + choice.url + "': " + reason);
    out.prefix = choice.prefix.empty() ? DefaultPrefix(hostName) : choice.prefix;
    if (!CheckTopicPrefix(out.prefix, &reason))
        return Fail(problem, "--mqtt-prefix '" + choice.prefix + "': " + reason);
    if (!choice.caFile.empty()) {
        // A CA file is accepted only with a TLS address.
        if (!out.url.tls) return Fail(problem, "--mqtt-ca goes with an mqtts:// address");
        if (!Readable(choice.caFile, nullptr, &reason))
            return Fail(problem, "cannot read the CA file '" + choice.caFile + "': " + reason);
        out.caFile = choice.caFile;
    }
    if (!choice.passwordFile.empty()) {
        if (out.url.user.empty())
            return Fail(problem,
                        "a password needs a user in the broker's address (mqtt://USER@HOST)");
        std::string password;
        if (!Readable(choice.passwordFile, &password, &reason))
            return Fail(problem,
                        "cannot read the password file '" + choice.passwordFile + "': " + reason);
        out.password = password;
    } else if (environmentPassword && !out.url.user.empty()) {
        out.password = std::string(environmentPassword);
    }
    options = out;
    return true;
}

}  // namespace korva
