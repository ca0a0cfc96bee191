#pragma once
// Small pieces shared by the reply fuzz targets: a check that stops the run, the cutting of the
// input into the lines the link would hand on, and an owner that counts the notifications a
// request sends, so a target can tell whether the request took a line.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "link/CommandTarget.h"
#include "link/DeviceLink.h"

namespace korva::fuzz {

inline void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// The input as the lines the link hands on: split at carriage returns, empty lines skipped, a
// line longer than the link's limit dropped whole as the link drops it, and a last line without
// its carriage return kept back. Every other byte, a line feed too, stays in the line.
inline std::vector<std::string> Lines(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> lines;
    std::string line;
    auto flush = [&] {
        if (!line.empty() && line.size() <= CDeviceLink::kMaxLineLength) lines.push_back(line);
        line.clear();
    };
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\r') {
            flush();
        } else {
            line += c;
        }
    }
    return lines;
}

// Counts notifications by number; posted and sent ones alike.
class CountingTarget : public CommandTarget {
public:
    void PostCommand(int id) override { ++counts[id]; }
    void SendCommand(int id) override { ++counts[id]; }
    // How many notifications of `id` arrived since the last call.
    int Take(int id) {
        const int n = counts[id];
        counts[id] = 0;
        return n;
    }

    std::map<int, int> counts;
};

}  // namespace korva::fuzz
