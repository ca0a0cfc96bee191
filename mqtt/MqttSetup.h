#pragma once
// The broker the operator chose (--mqtt URL, --mqtt-prefix, --mqtt-ca, --mqtt-password-file, or
// the settings' [MQTT] group) read into what the connection needs. The password comes from a
// file or KORVA_MQTT_PASSWORD, never from the command line, and is shown nowhere. Plain C++.

#include <optional>
#include <string>

#include "mqtt/BrokerUrl.h"

namespace korva {

struct MqttChoice {
    std::string url;  // empty: no broker
    std::string prefix;
    std::string caFile;
    std::string passwordFile;
};

struct MqttOptions {
    BrokerUrl url;
    std::optional<std::string> password;
    std::string caFile;
    std::string prefix;  // checked
};

// Reads `choice`: the address, the prefix (default "korva/HOSTNAME"), the CA file (readable,
// mqtts only) and the password (the file's first line, else `environmentPassword`, which may
// be null). False with the reason in words when something cannot be used.
bool ResolveMqtt(const MqttChoice& choice, const char* environmentPassword,
                 const std::string& hostName, MqttOptions& options, std::string* problem);

}  // namespace korva
