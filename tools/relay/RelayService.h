#pragma once
// The relay between panels on the network and the head on our serial port: serves the relay
// interface, writes each RelaySend text to the port, and calls the attached panel back with
// every line the head sends, in order, from a thread of its own. Only hosts on the allow list
// may call, only the host that attached may send, and only allowed hosts are called back.

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "link/SerialPort.h"
#include "remote/RpcServer.h"
#include "remote/RpcStubs.h"
#include "tools/relay/RelayOptions.h"

namespace korva::relay {

class CRelayService {
public:
    // Lines from the head not yet handed to a panel beyond this many are dropped.
    static constexpr std::size_t kMaxWaitingLines = 1024;
    static constexpr std::size_t kMaxLineLength = 4096;

    using Report = std::function<void(const std::string&)>;

    explicit CRelayService(RelayOptions options, Report report);
    ~CRelayService();
    CRelayService(const CRelayService&) = delete;
    CRelayService& operator=(const CRelayService&) = delete;

    // Opens the port and starts serving; false with the reason.
    bool Start(std::string& error);
    void Stop();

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
    void ReadLoop();
    void CallbackLoop();

    RelayOptions options_;
    Report report_;
    CSerialPort port_;
    std::mutex portMutex_;
    rpc::RpcServer server_;

    std::mutex mutex_;
    std::condition_variable changed_;
    bool attached_ = false;
    Panel panel_;
    std::deque<std::string> lines_;
    bool stopping_ = false;
    std::thread reader_;
    std::thread caller_;
};

}  // namespace korva::relay
