// Feeds arbitrary bytes from the head, in arbitrary read sizes, to the link engine while it waits
// for an acknowledgement, and checks what comes out: whole lines only, never empty, never with
// a carriage return, never beyond the length limit.

#include <cstddef>
#include <cstdint>
#include <string>

#include "link/DeviceLink.h"
#include "link/NullTransport.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korva::NullTransport session;
    // Time moves on 50 ms at a time, so the watchdogs and re-sends run among the reads.
    korva::LinkTime now{};
    korva::CDeviceLink link([&now] { return now; });
    link.Connect(session, "fuzz");
    link.QueueSend({"!LEV 60", "!LEV", true, "!LEV 60"});
    link.Service();

    std::size_t at = 0;
    while (at < size) {
        // The first byte of each step chooses the read size (0 stands for an empty read).
        const std::size_t want = data[at++] % 300;
        const std::size_t n = want < size - at ? want : size - at;
        link.ParseInput(reinterpret_cast<const char*>(data + at), static_cast<int>(n));
        at += n;
        if (want % 7 == 0) {
            now += std::chrono::milliseconds(50);
            link.Service();
            link.TakeConnectionLost();
        }
        std::string line;
        while (link.TakeReceived(line)) {
            Check(!line.empty());
            Check(line.find('\r') == std::string::npos);
            Check(line.size() <= korva::CDeviceLink::kMaxLineLength);
        }
    }
    return 0;
}
