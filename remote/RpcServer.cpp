#include "remote/RpcServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "remote/LogLimiter.h"
#include "remote/RpcServerConnection.h"

namespace korva::rpc {

namespace {

constexpr int kAcceptsPerRound = 64;

// Closes with a reset: a refused peer gets its answer at once, and we keep no closing state.
void Reset(Socket& socket) {
    const linger abort{1, 0};
    ::setsockopt(socket.Fd(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    socket.Close();
}

std::string Seconds(int milliseconds) {
    const int tenths = (milliseconds + 50) / 100;
    return std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "") +
           " s";
}

}  // namespace

RpcServer::RpcServer(const SyntaxId& iface, Handler handler)
    : RpcServer(iface, std::move(handler), Limits{}) {}

RpcServer::RpcServer(const SyntaxId& iface, Handler handler, Limits limits)
    : iface_(iface), handler_(std::move(handler)), limits_(limits) {}

RpcServer::~RpcServer() {
    Stop();
}

void RpcServer::SetAllowedHosts(std::vector<std::string> hosts) {
    std::lock_guard<std::mutex> lock(allowMutex_);
    allowAll_ = false;
    allowed_ = std::move(hosts);
}

void RpcServer::SetLog(std::shared_ptr<LogLimiter> log) {
    log_ = std::move(log);
}

bool RpcServer::Start(const std::string& address, std::uint16_t port, std::string& error) {
    Stop();
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &at.sin_addr) != 1) {
        error = "bad listening address " + address;
        return false;
    }
    Socket listener(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    const int yes = 1;
    // The deepest queue the system grants: refused hosts pass through it too, and a host that
    // connects faster than we take them off must not fill it and make the panel's connection
    // wait for a retransmitted handshake.
    if (!listener.Valid() ||
        ::setsockopt(listener.Fd(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) != 0 ||
        ::bind(listener.Fd(), reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0 ||
        ::listen(listener.Fd(), SOMAXCONN) != 0) {
        error = "listen " + address + ":" + std::to_string(port) + ": " + std::strerror(errno);
        return false;
    }
    socklen_t length = sizeof at;
    ::getsockname(listener.Fd(), reinterpret_cast<sockaddr*>(&at), &length);
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    wakeRead_ = Socket(wake[0]);
    wakeWrite_ = Socket(wake[1]);
    port_ = ntohs(at.sin_port);
    listener_ = std::move(listener);
    acceptThread_ = std::thread(&RpcServer::AcceptLoop, this);
    running_ = true;
    return true;
}

void RpcServer::Stop() {
    if (!acceptThread_.joinable()) return;
    running_ = false;
    // The pipe stays readable from now on: every poll of every thread wakes up and returns.
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeWrite_.Fd(), &byte, 1);
    acceptThread_.join();
    ReapFinished(true);
    listener_.Close();
    wakeRead_.Close();
    wakeWrite_.Close();
}

RpcServer::Counts RpcServer::Stats() const {
    Counts counts;
    counts.refused = refused_;
    counts.displaced = displaced_;
    counts.timedOut = timedOut_;
    return counts;
}

std::size_t RpcServer::OpenConnections(const std::string& host) const {
    std::lock_guard<std::mutex> lock(workersMutex_);
    return static_cast<std::size_t>(
        std::count_if(workers_.begin(), workers_.end(), [&](const std::unique_ptr<Worker>& w) {
            return !w->done && !w->displaced && (host.empty() || w->host == host);
        }));
}

bool RpcServer::Allowed(const std::string& host) const {
    std::lock_guard<std::mutex> lock(allowMutex_);
    return allowAll_ || std::find(allowed_.begin(), allowed_.end(), host) != allowed_.end();
}

void RpcServer::Note(const std::string& kind, const std::string& line, const std::string& counted) {
    if (log_) log_->Event(kind, line, counted);
}

void RpcServer::ReapFinished(bool all) {
    std::list<std::unique_ptr<Worker>> finished;
    {
        std::lock_guard<std::mutex> lock(workersMutex_);
        for (auto it = workers_.begin(); it != workers_.end();) {
            if (all || (*it)->done) {
                finished.push_back(std::move(*it));
                it = workers_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& worker : finished) worker->thread.join();
}

void RpcServer::AcceptLoop() {
    for (;;) {
        pollfd fds[2] = {{listener_.Fd(), POLLIN, 0}, {wakeRead_.Fd(), POLLIN, 0}};
        const int count = ::poll(fds, 2, 1000);
        if (count < 0 && errno != EINTR) return;
        if (fds[1].revents & POLLIN) return;
        ReapFinished(false);
        if (log_) log_->Tick();
        if (count <= 0 || !(fds[0].revents & POLLIN)) continue;
        // What is waiting is taken a bounded number at a time, so that finished connections
        // are reaped and a Stop is seen between rounds.
        int accepted = 0;
        while (accepted < kAcceptsPerRound && AcceptOne()) ++accepted;
        if (accepted == 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            // Out of descriptors or memory: the queue stays readable, so wait before trying
            // again instead of spinning.
            pollfd wake{wakeRead_.Fd(), POLLIN, 0};
            if (::poll(&wake, 1, 100) > 0) return;
        }
    }
}

bool RpcServer::AcceptOne() {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    Socket socket(::accept4(listener_.Fd(), reinterpret_cast<sockaddr*>(&peer), &length,
                            SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!socket.Valid()) return false;
    const std::string host = AddressText(peer.sin_addr);
    if (!Allowed(host)) {
        ++refused_;
        Reset(socket);
        Note("refused " + host, "refused a connection from " + host + " (not allowed)",
             "connections refused from " + host + " (not allowed)");
        return true;
    }

    std::string displacedHost;
    // Connections that have ended since the last round no longer count against the ceiling
    // below: a host that keeps reconnecting must not fill it with the dead.
    ReapFinished(false);
    {
        std::lock_guard<std::mutex> lock(workersMutex_);
        std::vector<Worker*> open;
        std::vector<std::string> hosts;
        for (const auto& worker : workers_) {
            if (worker->done || worker->displaced) continue;
            open.push_back(worker.get());
            hosts.push_back(worker->host);
        }
        SlotDecision decision = DecideSlot(hosts, host, limits_.connections);
        // Connections told to go may still be finishing a call; they count against a hard
        // ceiling so that threads cannot pile up faster than they end.
        if (workers_.size() >= 2 * limits_.connections.total) decision.admit = false;
        if (decision.admit && decision.evict >= 0) {
            Worker* victim = open[static_cast<std::size_t>(decision.evict)];
            victim->displaced = true;
            // Wakes its thread, which sees the connection closed and ends.
            ::shutdown(victim->socket.Fd(), SHUT_RDWR);
            displacedHost = victim->host;
        }
        if (decision.admit) {
            auto worker = std::make_unique<Worker>();
            worker->socket = std::move(socket);
            worker->host = host;
            Worker* self = worker.get();
            worker->thread = std::thread([this, self] {
                Serve(self->socket.Fd(), self->host);
                // The peer learns at once that we are done; the descriptor itself is closed
                // when the worker is reaped, so that it cannot be reused under a displacement.
                ::shutdown(self->socket.Fd(), SHUT_RDWR);
                self->done = true;
            });
            workers_.push_back(std::move(worker));
        }
    }
    if (socket.Valid()) {
        ++displaced_;
        Reset(socket);
        Note("no room " + host, "refused a connection from " + host + ": no room",
             "connections refused from " + host + " for want of room");
    } else if (!displacedHost.empty()) {
        ++displaced_;
        Note("displaced " + displacedHost,
             "closed a connection from " + displacedHost + " to make room for one from " + host,
             "connections from " + displacedHost + " closed to make room");
    }
    return true;
}

void RpcServer::Serve(int fd, const std::string& peer) {
    ServerConnection connection(iface_, std::to_string(port_.load()),
                                [this, &peer](std::uint16_t opnum, const Bytes& stub) {
                                    return handler_(peer, opnum, stub);
                                });
    PduFramer framer;
    Bytes pdu;
    std::string reason;
    auto deadline = Clock::now() + std::chrono::milliseconds(limits_.bindTimeoutMs);
    for (;;) {
        if (!ReceivePdu(fd, framer, pdu, deadline, reason, wakeRead_.Fd())) {
            // A client binds and calls as soon as it is connected: a connection that has done
            // neither in time is holding a slot, and is told so in the log (as a count).
            if (reason == "timed out" && connection.Calls() == 0) {
                ++timedOut_;
                if (connection.Bound())
                    Note("no call " + peer,
                         "closed a connection from " + peer + ": no call within " +
                             Seconds(limits_.callTimeoutMs) + " of its bind",
                         "connections from " + peer + " closed without a call");
                else
                    Note("no bind " + peer,
                         "closed a connection from " + peer + ": no bind within " +
                             Seconds(limits_.bindTimeoutMs),
                         "connections from " + peer + " closed without a bind");
            }
            return;
        }
        const bool wasBound = connection.Bound();
        const std::uint64_t calls = connection.Calls();
        Bytes replies;
        const bool keep = connection.Handle(pdu.data(), pdu.size(), replies);
        if (!replies.empty() &&
            !SendAll(fd, replies, Clock::now() + std::chrono::seconds(5), reason))
            return;
        if (!keep) return;
        // Only calls keep the connection: co_cancel, orphaned, alter_context and further binds
        // leave its deadline where it was.
        if (connection.Calls() != calls)
            deadline = Clock::now() + std::chrono::milliseconds(limits_.idleTimeoutMs);
        else if (!wasBound && connection.Bound())
            deadline = Clock::now() + std::chrono::milliseconds(limits_.callTimeoutMs);
    }
}

}  // namespace korva::rpc
