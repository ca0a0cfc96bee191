#pragma once
// The panel's one callback server (TCP 1005) for every head behind a relay: each remote link
// claims the address of its relay, and the CallbackText calls that come from that address go to
// that link alone. A host whose address no attached link holds is refused as it connects, before
// it holds anything; the server's caps, deadlines and counted log lines are RpcServer's. The
// server runs from the first attach until the last link has let its relay go.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "remote/RpcBytes.h"
#include "remote/RpcServer.h"

namespace korva {

namespace rpc {
class LogLimiter;
}

// What the hub hands a link. Both are called on server threads, one call at a time per claim,
// and never again once the claim is deactivated.
class CallbackReceiver {
public:
    // A call of the callback interface from this receiver's relay: 0 when done, else a fault.
    virtual std::uint32_t OnRelayCall(std::uint16_t opnum, const rpc::Bytes& stub) = 0;
    // A line of the server's log (refusals and closes, folded into counts), for every link
    // that is being served, since each of them is reached through this server.
    virtual void OnServerLog(const std::string& line) = 0;

protected:
    ~CallbackReceiver() = default;
};

class CallbackHub {
public:
    struct Settings {
        std::string address = "0.0.0.0";  // all of ours
        // 0: a free port chosen by the system at the first start, then kept for every later
        // one, since the relays have been told where to call.
        std::uint16_t port = 1005;
        rpc::RpcServer::Limits limits{};
    };
    // Names one claim of a relay; 0 is none.
    using Ticket = std::uint64_t;

    CallbackHub();
    explicit CallbackHub(Settings settings);
    ~CallbackHub();
    CallbackHub(const CallbackHub&) = delete;
    CallbackHub& operator=(const CallbackHub&) = delete;

    // Reserves `relay` (a dotted IPv4 address) for `receiver`, before anything is sent to it:
    // a relay serves one panel at a time and cannot tell two heads of this program apart, so a
    // second head attaching would take the relay from the first. 0 with the reason when another
    // receiver holds it. The same receiver may claim it again (it opens again before its last
    // session's release has run); the older claim then ends, and its ticket names nothing.
    Ticket Claim(const std::string& relay, CallbackReceiver* receiver, std::string& error);
    // The relay has attached: its calls are taken from now on, and the server is started if it
    // is not running. False when the claim has ended meanwhile, or, with the reason, when the
    // server cannot be started.
    bool Activate(Ticket ticket, std::string& error);
    // No call reaches the receiver once this returns (one under way has ended), and the relay
    // is refused as it connects. The address stays reserved until Release.
    void Deactivate(Ticket ticket);
    // Deactivates, and lets the relay go for another receiver. The server stops when no claim
    // is active any more.
    void Release(Ticket ticket);
    // Releases every claim `receiver` still holds: the last word of a receiver that goes.
    void Forget(CallbackReceiver* receiver);

    // Starts the server now, ahead of the first attach (so that the port is known before any
    // relay is started, say); it still stops with the last release.
    bool Listen(std::string& error);
    bool Serving() const { return server_.Running(); }
    // Whether the claim's relay is being served now.
    bool Serves(Ticket ticket) const;
    // The port served on, or that will be served on.
    std::uint16_t Port() const { return port_; }
    rpc::RpcServer::Counts Stats() const { return server_.Stats(); }
    std::size_t OpenConnections(const std::string& host = {}) const {
        return server_.OpenConnections(host);
    }

private:
    enum class State { kClaimed, kActive, kEnded };
    struct Claimed {
        std::string relay;
        CallbackReceiver* owner = nullptr;
        Ticket ticket = 0;
        State state = State::kClaimed;  // under tableMutex_
        // Held while the receiver is called; taken to end the claim, so that a call under way
        // is waited out.
        std::mutex callMutex;
        CallbackReceiver* calling = nullptr;  // under callMutex: the owner while active
    };
    using Entry = std::shared_ptr<Claimed>;

    std::uint32_t Dispatch(const std::string& peer, std::uint16_t opnum, const rpc::Bytes& stub);
    void Broadcast(const std::string& line);
    // Under tableMutex_.
    Entry FindLocked(Ticket ticket) const;
    void AllowActiveLocked();
    bool AnyActiveLocked() const;
    static void End(Claimed& entry);

    const Settings settings_;
    std::atomic<std::uint16_t> port_;
    std::shared_ptr<rpc::LogLimiter> log_;
    // Taken around every start and stop of the server, never by its threads.
    std::mutex lifeMutex_;
    mutable std::mutex tableMutex_;
    std::map<std::string, Entry> byRelay_;
    Ticket lastTicket_ = 0;
    rpc::RpcServer server_;
};

}  // namespace korva
