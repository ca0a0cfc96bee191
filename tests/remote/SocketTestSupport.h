#pragma once
// Small helpers for socket tests: waiting for a condition, raw TCP connections that send what a
// test writes by hand, a port held for a server still to come, and a listener that accepts and
// never answers.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "remote/RpcBytes.h"

namespace korva::testing {

template <typename Condition>
bool WaitUntil(Condition condition, int timeoutMs = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

inline bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

inline sockaddr_in Loopback(std::uint16_t port, const char* address = "127.0.0.1") {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &at.sin_addr);
    return at;
}

// A plain blocking TCP connection to 127.0.0.1:port.
class RawConnection {
public:
    explicit RawConnection(std::uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in at = Loopback(port);
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~RawConnection() {
        if (fd_ >= 0) ::close(fd_);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    bool Connected() const { return fd_ >= 0; }
    void Send(const rpc::Bytes& bytes) {
        [[maybe_unused]] const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    // What arrives until the peer closes or stays quiet for `quietMs`; `closed` tells which.
    rpc::Bytes Receive(int quietMs, bool& closed) {
        rpc::Bytes got;
        closed = false;
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, quietMs) <= 0) return got;
            std::uint8_t buffer[4096];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                closed = true;
                return got;
            }
            got.insert(got.end(), buffer, buffer + n);
        }
    }

private:
    int fd_ = -1;
};

// A port the system hands out, kept for the test: a socket bound to it on every address with
// SO_REUSEADDR and never listening. The system hands the port to nobody else while it is held,
// yet a server that sets SO_REUSEADDR too (ours do) may listen on it, close and listen again, so
// a program can be told the port before its server exists, and be started on it again.
class PortHold {
public:
    PortHold() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int yes = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_ANY);
        socklen_t length = sizeof at;
        if (::bind(fd_, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &length) == 0)
            port_ = ntohs(at.sin_port);
    }
    ~PortHold() { ::close(fd_); }
    PortHold(const PortHold&) = delete;
    PortHold& operator=(const PortHold&) = delete;
    // 0 when no port could be had.
    std::uint16_t Port() const { return port_; }
    std::string Text() const { return std::to_string(port_); }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

// Listens on 127.0.0.1 (an ephemeral port unless given), accepts everything and never answers.
class SilentPeer {
public:
    explicit SilentPeer(int backlog = 16, bool accept = true, std::uint16_t port = 0) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int yes = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in at = Loopback(port);
        ::bind(fd_, reinterpret_cast<const sockaddr*>(&at), sizeof at);
        ::listen(fd_, backlog);
        socklen_t length = sizeof at;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &length);
        port_ = ntohs(at.sin_port);
        if (accept) {
            thread_ = std::thread([this] {
                for (;;) {
                    pollfd p{fd_, POLLIN, 0};
                    if (::poll(&p, 1, 50) > 0) {
                        const int client = ::accept(fd_, nullptr, nullptr);
                        if (client >= 0) accepted_[count_++ % 64] = client;
                    }
                    if (stop_) return;
                }
            });
        }
    }
    ~SilentPeer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        for (int i = 0; i < count_ && i < 64; ++i) ::close(accepted_[i]);
        ::close(fd_);
    }
    SilentPeer(const SilentPeer&) = delete;
    SilentPeer& operator=(const SilentPeer&) = delete;
    std::uint16_t Port() const { return port_; }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    int accepted_[64] = {};
    int count_ = 0;
};

}  // namespace korva::testing
