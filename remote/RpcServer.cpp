#include "remote/RpcServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "remote/RpcServerConnection.h"

namespace korva::rpc {

RpcServer::RpcServer(const SyntaxId& iface, Handler handler)
    : iface_(iface), handler_(std::move(handler)) {}

RpcServer::~RpcServer() {
    Stop();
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
    if (!listener.Valid() ||
        ::setsockopt(listener.Fd(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) != 0 ||
        ::bind(listener.Fd(), reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0 ||
        ::listen(listener.Fd(), 16) != 0) {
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
        if (count <= 0 || !(fds[0].revents & POLLIN)) continue;

        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        Socket socket(::accept4(listener_.Fd(), reinterpret_cast<sockaddr*>(&peer), &length,
                                SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!socket.Valid()) continue;
        std::lock_guard<std::mutex> lock(workersMutex_);
        if (workers_.size() >= static_cast<std::size_t>(kMaxConnections)) continue;  // closed
        auto worker = std::make_unique<Worker>();
        Worker* self = worker.get();
        const std::string peerText = AddressText(peer.sin_addr);
        worker->thread = std::thread([this, self, peerText, s = std::move(socket)]() mutable {
            Serve(std::move(s), peerText);
            self->done = true;
        });
        workers_.push_back(std::move(worker));
    }
}

void RpcServer::Serve(Socket socket, std::string peer) {
    ServerConnection connection(iface_, std::to_string(port_.load()),
                                [this, &peer](std::uint16_t opnum, const Bytes& stub) {
                                    return handler_(peer, opnum, stub);
                                });
    PduFramer framer;
    Bytes pdu;
    std::string reason;
    for (;;) {
        const auto idle = Clock::now() + std::chrono::milliseconds(idleTimeoutMs_);
        if (!ReceivePdu(socket.Fd(), framer, pdu, idle, reason, wakeRead_.Fd())) return;
        Bytes replies;
        const bool keep = connection.Handle(pdu.data(), pdu.size(), replies);
        if (!replies.empty() &&
            !SendAll(socket.Fd(), replies, Clock::now() + std::chrono::seconds(5), reason))
            return;
        if (!keep) return;
    }
}

}  // namespace korva::rpc
