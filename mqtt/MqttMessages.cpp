/*
 * Turns a head's name into an MQTT topic level, and a head's state or an alarm event into JSON
 * text. ReadState copies what a head shows into StateValues, which can be compared with the last
 * values sent. StateJson then writes those values with a time from IsoTime, and AlarmJson writes
 * one alarm event the same way. A value that is unset or not finite is written as null, and text
 * goes through JsonString.
 */
#include "mqtt/MqttMessages.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "head/Head.h"
#include "platform/JsonText.h"
#include "trends/TrendTime.h"

namespace korva {

std::string TopicLevel(const std::string& name) {
    // Every escape is three characters, so a lone "%" cannot come from any non-empty name.
    if (name.empty()) return "%";
    static const char kHex[] = "0123456789ABCDEF";
    std::string level;
    level.reserve(name.size());
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                           byte == '_' || byte == '~';
        if (plain) {
            level += c;
        } else {
            level += '%';
            // Upper-case hex, so each byte has exactly one spelling: a blank becomes "%20" and '%'
            // itself becomes "%25".
            level += kHex[byte >> 4];
            level += kHex[byte & 0x0F];
        }
    }
    return level;
}

std::string DefaultPrefix(const std::string& hostName) {
    return "korva/" + TopicLevel(hostName.empty() ? std::string("localhost") : hostName);
}

namespace {
void AppendNumber(std::string& out, std::optional<float> value) {
    // NaN and infinities have no JSON spelling, so they are written as null, like an unread value.
    if (!value || !std::isfinite(*value)) {
        out += "null";
        return;
    }
    // The shortest text that reads back as the same float: 1.8 stays "1.8", not 1.79999995.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, *value);
    out.append(text, end.ptr);
}

// Reads the percentage that ends the mode text. For "RUN 60%" the blank is at 3, so digits is
// substr(4, 7-3-2) = "60", giving 60. Text with no trailing '%', no blank, no digits, more than
// three digits or any other character gives no level. The three-digit cap keeps stoi in range.
std::optional<int> LevelOf(const std::string& modeText) {
    if (modeText.empty() || modeText.back() != '%') return std::nullopt;
    const std::size_t blank = modeText.rfind(' ');
    if (blank == std::string::npos) return std::nullopt;
    // The length size-blank-2 starts after the blank and stops before the '%'.
    const std::string digits = modeText.substr(blank + 1, modeText.size() - blank - 2);
    if (digits.empty() || digits.size() > 3) return std::nullopt;
    for (const char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    return std::stoi(digits);
}
}  // namespace

std::string IsoTime(std::chrono::system_clock::time_point time) {
    const auto ms = std::chrono::floor<std::chrono::milliseconds>(time.time_since_epoch());
    std::string text = FormatIsoTime(ms.count(), 0);
    // UTC, said as dashboards expect it.
    text.resize(text.size() - 6);
    text += 'Z';
    return text;
}

// Every field takes part, optionals and the fault list included, so a reading going from unset to
// a value or a new fault counts as a change for StatePacer::Changed.
bool StateValues::operator==(const StateValues& other) const {
    return online == other.online && state == other.state && mode == other.mode &&
           level == other.level && readings == other.readings && faults == other.faults;
}

StateValues ReadState(const Head& head) {
    StateValues values;
    values.online = head.State().online;
    values.state = head.StateLine();
    const HeadStatus& status = head.Status();
    const std::string& modeText = status.ModeText();
    if (!modeText.empty()) {
        // The mode is the first word: "RUN 60%" gives "RUN", and a text with no blank is taken
        // whole. When the mode text is empty, mode and level stay unset and are published as null.
        values.mode = modeText.substr(0, modeText.find(' '));
        values.level = LevelOf(modeText);
    }
    // Readings are stored by Quantity's integer value; kQuantities must not exceed the array's
    // five places.
    for (int i = 0; i < kQuantities; ++i)
        values.readings[static_cast<std::size_t>(i)] = status.Reading(static_cast<Quantity>(i));
    values.faults = status.Faults();
    return values;
}

std::string StateJson(const StateValues& values, std::chrono::system_clock::time_point time) {
    // Indexed in step with values.readings; both hold five entries, so the loop below stays in
    // range.
    static const char* const kReadingNames[5] = {"power_w", "diode_current_a", "diode_temp_c",
                                                 "heat_sink_c", "nlo_c"};
    std::string json;
    json.reserve(320);
    json += "{\"time\":\"" + IsoTime(time) + "\"";
    json += values.online ? ",\"online\":true" : ",\"online\":false";
    json += ",\"state\":" + JsonString(values.state);
    json += ",\"mode\":";
    json += values.mode ? JsonString(*values.mode) : "null";
    json += ",\"level\":";
    json += values.level ? std::to_string(*values.level) : "null";
    for (std::size_t i = 0; i < values.readings.size(); ++i) {
        json += ",\"";
        json += kReadingNames[i];
        json += "\":";
        AppendNumber(json, values.readings[i]);
    }
    json += ",\"faults\":[";
    for (std::size_t i = 0; i < values.faults.size(); ++i) {
        // A comma goes before every element except the first; an empty fault list gives "[]".
        if (i) json += ',';
        json += JsonString(values.faults[i]);
    }
    return json + "]}";
}

std::string AlarmJson(const AlarmEvent& event) {
    std::string json = "{\"time\":\"" + IsoTime(event.time) + "\"";
    json += ",\"head\":" + JsonString(event.head);
    json += ",\"change\":\"";
    json += ChangeWord(event.change);
    json += "\",\"text\":" + JsonString(event.text);
    json += event.critical ? ",\"critical\":true}" : ",\"critical\":false}";
    return json;
}

}  // namespace korva
