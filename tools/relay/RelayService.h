#pragma once
// The relay between panels on the network and the head on our serial port: serves the relay
// interface, writes each RelaySend text to the port, and calls the attached panel back with
// every line the head sends, in order, from a thread of its own. Only hosts on the allow list
// may connect, only the host that attached may send, and only allowed hosts are called back.
// What it reports goes through a log limiter, so a flood of refusals costs a few lines.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "link/SerialPort.h"
#include "remote/LogLimiter.h"
#include "remote/RpcServer.h"
#include "remote/RpcStubs.h"
#include "tools/relay/RelayOptions.h"

namespace korva::relay {

class CRelayService {
public:
    // Lines from the head not yet handed to a panel beyond this many are dropped (the newest:
    // those waiting keep their order).
    static constexpr std::size_t kMaxWaitingLines = 1024;
    // A line from the head longer than this is handed on in pieces of this many bytes.
    static constexpr std::size_t kMaxLineLength = 4096;
    // The longest text a RelaySend may carry: far beyond any command of the head, far below
    // what would keep the port busy for long (a second at 9600 baud).
    static constexpr std::size_t kMaxSendText = 1024;

    using Report = std::function<void(const std::string&)>;

    // `limits`: the relay interface's connection limits (tests shorten the deadlines).
    CRelayService(RelayOptions options, Report report,
                  rpc::RpcServer::Limits limits = rpc::RpcServer::Limits{});
    ~CRelayService();
    CRelayService(const CRelayService&) = delete;
    CRelayService& operator=(const CRelayService&) = delete;

    // Opens the port and starts serving; false with the reason.
    bool Start(std::string& error);
    void Stop();
    // The port the relay interface is served on (the one asked for, or the one given for 0).
    std::uint16_t Port() const { return server_.Port(); }
    // Lines from the head dropped since the start because kMaxWaitingLines were waiting for
    // the panel (for tests and diagnostics).
    std::uint64_t DroppedLines() const { return dropped_; }

private:
    struct Panel {
        std::string peer;  // the host that attached
        std::array<std::int32_t, 4> address{};
        std::string callbackHost;  // address as dotted text
        std::int32_t number = 0;
        std::string name;
    };

    std::uint32_t OnCall(const std::string& peer, std::uint16_t opnum, const rpc::Bytes& stub);
    bool Allowed(const std::string& host) const;
    bool WriteToHead(const std::string& text);
    // An event that may repeat, written once and then counted (see LogLimiter).
    void Note(const std::string& kind, const std::string& line, const std::string& counted,
              bool notice = false);
    void ReadLoop();
    void CallbackLoop();

    RelayOptions options_;
    // Where callbacks are made from: empty for any address (serving on all of them).
    std::string callbackFrom_;
    Report report_;
    std::shared_ptr<rpc::LogLimiter> log_;
    // Reading and writing go on side by side (the head's lines are relayed while a text is
    // being written); writers take turns, so that texts never interleave. The port is closed
    // only once both have stopped.
    CSerialPort port_;
    std::mutex writeMutex_;
    rpc::RpcServer server_;

    std::mutex mutex_;
    std::condition_variable changed_;
    bool attached_ = false;
    Panel panel_;
    std::deque<std::string> lines_;
    std::atomic<std::uint64_t> dropped_{0};
    bool stopping_ = false;
    std::thread reader_;
    std::thread caller_;
};

}  // namespace korva::relay
