#pragma once
// Small pieces shared by the reply fuzz targets: a check that stops the run, the cutting of the
// input into the lines the link would hand on, and an owner that counts the notifications a
// request sends, so a target can tell whether the request took a line.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "link/CommandTarget.h"
#include "link/DeviceLink.h"
#include "link/NullTransport.h"

namespace korva::fuzz {

inline void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// The input as the lines the link hands on, cut by the link itself: carriage returns end lines,
// empty lines are skipped, an over-long line is dropped whole, and a last line without its
// carriage return is kept back. Each line is taken as soon as it is complete, so the receive
// queue never merges or drops one and the parsers see every line.
inline std::vector<std::string> Lines(const std::uint8_t* data, std::size_t size) {
    NullTransport session;
    CDeviceLink link;
    link.Connect(session, "fuzz");
    std::vector<std::string> lines;
    std::string line;
    const char* p = reinterpret_cast<const char*>(data);
    const char* const end = p + size;
    while (p != end) {
        const char* cr = std::find(p, end, '\r');
        const char* next = cr == end ? end : cr + 1;
        link.ParseInput(p, static_cast<int>(next - p));
        while (link.TakeReceived(line)) lines.push_back(line);
        p = next;
    }
    return lines;
}

// Counts notifications by number and keeps the texts they carried, in order.
class CountingTarget : public CommandTarget {
public:
    void Post(int id, const std::string& text) override {
        ++counts[id];
        texts[id].push_back(text);
    }
    // How many notifications of `id` arrived since the last call.
    int Take(int id) {
        const int n = counts[id];
        counts[id] = 0;
        return n;
    }
    // The texts of the notifications of `id` since the last call, oldest first.
    std::vector<std::string> TakeTexts(int id) {
        std::vector<std::string> out;
        out.swap(texts[id]);
        return out;
    }
    // The text of the latest notification of `id`.
    std::string Text(int id) {
        const std::vector<std::string>& all = texts[id];
        return all.empty() ? std::string() : all.back();
    }

    std::map<int, int> counts;
    std::map<int, std::vector<std::string>> texts;
};

}  // namespace korva::fuzz
