#pragma once
// A DCE/RPC server for one interface over TCP: a thread accepts connections, and each
// connection runs on a thread of its own through a ServerConnection. A peer that goes quiet
// is dropped after the idle time-out, and at most kMaxConnections are served at once, so no
// client can hang the server. Stop ends every thread before it returns.

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "remote/RpcPdu.h"
#include "remote/SocketIo.h"

namespace korva::rpc {

class RpcServer {
public:
    // Runs one call from `peer` (its dotted IPv4 address): 0 when done, else a fault status.
    // Called on connection threads, possibly several at once.
    using Handler = std::function<std::uint32_t(const std::string& peer, std::uint16_t opnum,
                                                const Bytes& stub)>;

    static constexpr int kMaxConnections = 16;

    RpcServer(const SyntaxId& iface, Handler handler);
    ~RpcServer();
    RpcServer(const RpcServer&) = delete;
    RpcServer& operator=(const RpcServer&) = delete;

    // Listens on `address` ("0.0.0.0" for all) and `port` (0: any free one). False with the
    // reason when the port cannot be had.
    bool Start(const std::string& address, std::uint16_t port, std::string& error);
    void Stop();
    // Safe to ask from any thread.
    bool Running() const { return running_; }
    std::uint16_t Port() const { return port_; }
    // How long a connection may stay silent before it is closed.
    void SetIdleTimeout(int milliseconds) { idleTimeoutMs_ = milliseconds; }

private:
    struct Worker {
        std::thread thread;
        std::atomic<bool> done{false};
    };

    void AcceptLoop();
    void Serve(Socket socket, std::string peer);
    void ReapFinished(bool all);

    SyntaxId iface_;
    Handler handler_;
    Socket listener_;
    Socket wakeRead_;
    Socket wakeWrite_;
    std::atomic<std::uint16_t> port_{0};
    std::atomic<bool> running_{false};
    int idleTimeoutMs_ = 10000;
    std::thread acceptThread_;
    std::mutex workersMutex_;
    std::list<std::unique_ptr<Worker>> workers_;
};

}  // namespace korva::rpc
