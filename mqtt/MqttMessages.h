#pragma once
// What the panel publishes, as plain text: the topics under the prefix, a head's state as JSON
// and an alarm's change as JSON. Names, faults and state lines are the head's 8-bit text
// (Windows-1252); the JSON is UTF-8, as MQTT's consumers expect.
//
//   PREFIX/status              "online" / "offline" (retained; "offline" is the last will)
//   PREFIX/heads/NAME/state    {"time":...,"online":true,"state":"online","mode":"RUN",...}
//   PREFIX/heads/NAME/alarm    {"time":...,"head":"...","change":"raised","text":...}

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "alarms/AlarmEvent.h"

namespace korva {

class Head;

// A head's name as one topic level: the same name always the same level, and two names never
// the same level. Letters, digits, '-', '.', '_' and '~' stand as they are; every other byte
// (the separator '/', the wildcards '+' and '#', '$', blanks, control characters, '%' itself and
// 8-bit letters) is written %XX. An empty name is "%" alone, which no other name gives.
std::string TopicLevel(const std::string& name);

struct Topics {
    std::string prefix;  // checked (CheckTopicPrefix)
    std::string Status() const { return prefix + "/status"; }
    std::string State(const std::string& head) const {
        return prefix + "/heads/" + TopicLevel(head) + "/state";
    }
    std::string Alarm(const std::string& head) const {
        return prefix + "/heads/" + TopicLevel(head) + "/alarm";
    }
};

// "korva/HOSTNAME", the host's name made one level.
std::string DefaultPrefix(const std::string& hostName);

// A UTC time as ISO 8601 with milliseconds: "2026-12-17T23:15:07.123Z".
std::string IsoTime(std::chrono::system_clock::time_point time);

// What a head's state message says, read from the head.
struct StateValues {
    bool online = false;
    std::string state;                // the tile's state line (8-bit)
    std::optional<std::string> mode;  // "RUN", "TEST", "OFF", ...; unset without a report
    std::optional<int> level;         // the percentage of the mode text ("RUN 60%")
    std::array<std::optional<float>, 5> readings;  // by Quantity: W, A, °C, °C, °C
    std::vector<std::string> faults;               // in words, 8-bit
    bool operator==(const StateValues& other) const;
    bool operator!=(const StateValues& other) const { return !(*this == other); }
};

StateValues ReadState(const Head& head);
// The JSON object, in the order the README lists the fields; an unread value is null.
std::string StateJson(const StateValues& values, std::chrono::system_clock::time_point time);
// {"time":...,"head":...,"change":"raised","text":...,"critical":true}
std::string AlarmJson(const AlarmEvent& event);

}  // namespace korva
