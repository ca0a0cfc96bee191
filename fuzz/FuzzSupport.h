#pragma once
// Small pieces shared by the reply fuzz targets: a check that stops the run, the cutting of the
// input into the lines the link would hand on, and a recorder of the lines a request hands on,
// so a target can tell whether the request took a line and what it made of it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "link/DeviceLink.h"
#include "link/NullTransport.h"
#include "link/Request.h"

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

// The owner of one request: keeps every line the request hands on, in order. Each request gets
// its own, so what one request took is never mistaken for another's.
class LineRecorder {
public:
    explicit LineRecorder(CRequest& request) {
        request.SetLineHandler([this](const std::string& line) { lines_.push_back(line); });
    }
    LineRecorder(const LineRecorder&) = delete;
    LineRecorder& operator=(const LineRecorder&) = delete;

    // The lines handed on since the last call, oldest first.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(lines_);
        return out;
    }

private:
    std::vector<std::string> lines_;
};

}  // namespace korva::fuzz
