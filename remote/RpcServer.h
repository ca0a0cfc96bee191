#pragma once
// A DCE/RPC server for one interface over TCP, made to face hosts it does not control: a thread
// accepts connections and refuses a host that may not use the server at once, before it holds
// anything; each admitted connection runs on a thread of its own through a ServerConnection.
// Connections are capped per host and in all (see ConnectionQuota), one that does not bind and
// call promptly is closed, and only calls keep a connection open. Refusals and closes go to
// the log as counts. Stop ends every thread before it returns.

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "remote/ConnectionQuota.h"
#include "remote/RpcPdu.h"
#include "remote/SocketIo.h"

namespace korva::rpc {

class LogLimiter;

class RpcServer {
public:
    // Runs one call from `peer` (its dotted IPv4 address): 0 when done, else a fault status.
    // Called on connection threads, possibly several at once.
    using Handler = std::function<std::uint32_t(const std::string& peer, std::uint16_t opnum,
                                                const Bytes& stub)>;

    struct Limits {
        SlotLimits connections;
        // From the connection until its bind, and from the bind until its first call: a client
        // sends both at once, so only a peer that means to hold the connection waits longer.
        int bindTimeoutMs = 3000;
        int callTimeoutMs = 3000;
        // After a call, until the next (clients may keep an association for further calls).
        int idleTimeoutMs = 10000;
    };

    // What the server has turned away or closed so far.
    struct Counts {
        std::uint64_t refused = 0;    // hosts that may not use the server, closed at once
        std::uint64_t displaced = 0;  // closed to make room, or refused for want of it
        std::uint64_t timedOut = 0;   // closed for not binding or calling in time
    };

    RpcServer(const SyntaxId& iface, Handler handler);
    RpcServer(const SyntaxId& iface, Handler handler, Limits limits);
    ~RpcServer();
    RpcServer(const RpcServer&) = delete;
    RpcServer& operator=(const RpcServer&) = delete;

    // The dotted IPv4 addresses that may connect; any other host is closed at once. Until this
    // is called every host may. Safe to call from any thread, also while running.
    void SetAllowedHosts(std::vector<std::string> hosts);
    // Where refusals and closes are counted and written; the server ticks it. Before Start.
    void SetLog(std::shared_ptr<LogLimiter> log);

    // Listens on `address` ("0.0.0.0" for all) and `port` (0: any free one). False with the
    // reason when the port cannot be had.
    bool Start(const std::string& address, std::uint16_t port, std::string& error);
    void Stop();
    // Safe to ask from any thread.
    bool Running() const { return running_; }
    std::uint16_t Port() const { return port_; }
    Counts Stats() const;
    // Connections being served now, in all or from one host.
    std::size_t OpenConnections(const std::string& host = {}) const;

private:
    struct Worker {
        std::thread thread;
        std::atomic<bool> done{false};
        bool displaced = false;  // told to go; its slot is free already
        Socket socket;           // closed only when the worker is reaped
        std::string host;
    };

    void AcceptLoop();
    bool AcceptOne();
    bool Allowed(const std::string& host) const;
    void Serve(int fd, const std::string& peer);
    void ReapFinished(bool all);
    void Note(const std::string& kind, const std::string& line, const std::string& counted);

    SyntaxId iface_;
    Handler handler_;
    const Limits limits_;
    std::shared_ptr<LogLimiter> log_;
    Socket listener_;
    Socket wakeRead_;
    Socket wakeWrite_;
    std::atomic<std::uint16_t> port_{0};
    std::atomic<bool> running_{false};
    std::thread acceptThread_;

    mutable std::mutex allowMutex_;
    bool allowAll_ = true;
    std::vector<std::string> allowed_;

    mutable std::mutex workersMutex_;
    std::list<std::unique_ptr<Worker>> workers_;  // oldest first
    std::atomic<std::uint64_t> refused_{0};
    std::atomic<std::uint64_t> displaced_{0};
    std::atomic<std::uint64_t> timedOut_{0};
};

}  // namespace korva::rpc
