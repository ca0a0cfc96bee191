// How fast the link engine splits the head's replies into lines and frames outgoing commands.
// The serial line carries 960 bytes per second; the engine should stay far above that so that a
// tick costs next to nothing on the user-interface thread.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "link/DeviceLink.h"
#include "link/NullTransport.h"

namespace {

using korva::CDeviceLink;

// A mix of what a polled head sends back: status reports, hour counters, level reports and
// acknowledgements, in the proportions of a normal polling cycle.
std::string ReplyStream(size_t atLeast) {
    const std::vector<std::string> cycle = {
        "?STAT MDRN KYON ILON PW123 NT25.1 DT24.9 DC12.5 HT30.2 ACK\r",
        "?LEV 60 MODULATED ACK\r",
        "!LEV 60 ACK\r",
        "?STAT MDRN KYON ILON PW124 NT25.2 DT24.9 DC12.6 HT30.3 ACK\r",
        "?BL 10 245 12 240 ACK\r",
        "?STAT MDRN KYON ILON PW122 NT25.1 DT25.0 DC12.5 HT30.2 ACK\r",
        "?WORK B1234567 T234567 R345678 D456789 ACK\r",
        "/REMOTE+ ACK\r",
    };
    std::string stream;
    while (stream.size() < atLeast) {
        for (const auto& line : cycle) stream += line;
    }
    return stream;
}

// ParseInput fed in reads of the given size, each followed by taking the finished lines, as the
// receive dispatch does.
void BM_ParseInput(benchmark::State& state) {
    const std::string stream = ReplyStream(64 * 1024);
    const size_t chunk = static_cast<size_t>(state.range(0));
    CDeviceLink link;
    std::string line;
    for (auto _ : state) {
        for (size_t at = 0; at < stream.size(); at += chunk) {
            const size_t n = std::min(chunk, stream.size() - at);
            benchmark::DoNotOptimize(link.ParseInput(stream.data() + at, static_cast<int>(n)));
            while (link.TakeReceived(line)) benchmark::DoNotOptimize(line.data());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(stream.size()));
}
BENCHMARK(BM_ParseInput)->Arg(16)->Arg(256)->Arg(4096);

// Lines split across reads and a flood of one overlong line: the worst shapes of input.
void BM_ParseInputOverlong(benchmark::State& state) {
    const std::string flood(64 * 1024, 'X');
    CDeviceLink link;
    for (auto _ : state) {
        for (size_t at = 0; at < flood.size(); at += 256) {
            benchmark::DoNotOptimize(link.ParseInput(flood.data() + at, 256));
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(flood.size()));
}
BENCHMARK(BM_ParseInputOverlong);

void BM_WithChecksum(benchmark::State& state) {
    const std::vector<std::string> commands = {"?STAT", "!LEV 60", "?VER RV1.1 MLV1.0",
                                               "/TIMR T3 1 0 07 30 1 1 1 1 1 0 0 60", "!GAIN 18"};
    int64_t bytes = 0;
    for (auto _ : state) {
        for (const auto& command : commands) {
            std::string framed = CDeviceLink::WithChecksum(command);
            benchmark::DoNotOptimize(framed.data());
            bytes += static_cast<int64_t>(framed.size()) + 1;
        }
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_WithChecksum);

// The whole send path of one command (queue, frame with checksum, write, log nothing) into a
// session that swallows the text: the engine's own cost without the kernel.

void BM_SendPathEngineOnly(benchmark::State& state) {
    korva::NullTransport session;
    // Each command comes after the 100 ms gap the link keeps between new lines.
    korva::LinkTime now{};
    CDeviceLink link([&now] { return now; });
    link.Connect(session, "fuzz");
    link.SetChecksumMode(true);
    const std::string command = "!LEV 60";
    int64_t bytes = 0;
    for (auto _ : state) {
        link.QueueSend({command, "!LEV", false, ""});
        now += CDeviceLink::kLineGap;
        link.Service();
        bytes += static_cast<int64_t>(command.size()) + 3;
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_SendPathEngineOnly);

// The same through a real pseudo-terminal, the head side draining what arrives.
void BM_SendPathPty(benchmark::State& state) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    korva::LinkTime now{};
    CDeviceLink link([&now] { return now; });
    if (!link.Connect(::ptsname(master))) {
        state.SkipWithError(link.LastOpenError().c_str());
        ::close(master);
        return;
    }
    link.SetChecksumMode(true);
    const std::string command = "!LEV 60";
    char sink[4096];
    int64_t bytes = 0;
    for (auto _ : state) {
        link.QueueSend({command, "!LEV", false, ""});
        now += CDeviceLink::kLineGap;
        link.Service();
        bytes += static_cast<int64_t>(command.size()) + 3;
        while (::read(master, sink, sizeof sink) > 0) {
        }
    }
    state.SetBytesProcessed(bytes);
    link.Shutdown();
    ::close(master);
}
BENCHMARK(BM_SendPathPty);

}  // namespace

BENCHMARK_MAIN();
