#pragma once
// A host on the network that tries to hold a server's connections, for the lock-out tests and
// the attack soak: from its own loopback address (all of 127/8 reaches this machine) it keeps up
// to a number of connections open, binds each if told to, sends a 16-byte co_cancel on each at
// a steady pace as a keep-alive, and opens a new connection whenever the server closes one.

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
#include <vector>

#include "remote/RpcPdu.h"

namespace korva::testing {

// A co_cancel: a header and nothing else.
inline rpc::Bytes CoCancel(std::uint32_t callId) {
    rpc::Bytes pdu = {0x05, 0x00, 0x12, 0x03, 0x10, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00};
    for (int i = 0; i < 4; ++i) pdu.push_back(static_cast<std::uint8_t>(callId >> (8 * i)));
    return pdu;
}

// A plain TCP connection from `from` to 127.0.0.1:port, or -1.
inline int ConnectFrom(const std::string& from, std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // The source port is chosen at connect, for the whole address pair: chosen at bind, it may
    // be one that another connection from the same address still holds towards the server (in
    // TIME_WAIT after a test run beside this one), and the connect would fail.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &one, sizeof one);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

class HostileHost {
public:
    struct Plan {
        std::string from;  // "127.0.0.2"
        std::uint16_t port = 0;
        int connections = 16;
        bool bind = false;  // bind each connection first (to `iface`)
        rpc::SyntaxId iface = rpc::kRelayInterface;
        int keepAliveMs = 100;
        // A connection the server closed is opened again this long after.
        int reopenMs = 20;
    };

    explicit HostileHost(Plan plan) : plan_(std::move(plan)), thread_([this] { Run(); }) {}
    ~HostileHost() {
        stop_ = true;
        thread_.join();
    }
    HostileHost(const HostileHost&) = delete;
    HostileHost& operator=(const HostileHost&) = delete;

    std::uint64_t Opened() const { return opened_; }
    // Connections the server closed (or reset) while we held them.
    std::uint64_t Closed() const { return closed_; }
    int Holding() const { return holding_; }

private:
    void Run() {
        using Clock = std::chrono::steady_clock;
        std::vector<int> fds(static_cast<std::size_t>(plan_.connections), -1);
        std::vector<Clock::time_point> reopenAt(fds.size(), Clock::now());
        auto nextKeepAlive = Clock::now();
        std::uint32_t callId = 1;
        while (!stop_) {
            for (std::size_t i = 0; i < fds.size(); ++i) {
                int& fd = fds[i];
                if (fd >= 0 || Clock::now() < reopenAt[i]) continue;
                fd = ConnectFrom(plan_.from, plan_.port);
                reopenAt[i] = Clock::now() + std::chrono::milliseconds(plan_.reopenMs);
                if (fd < 0) continue;
                ++opened_;
                if (plan_.bind) Send(fd, rpc::BuildBind(callId++, plan_.iface));
            }
            if (Clock::now() >= nextKeepAlive) {
                for (int& fd : fds)
                    if (fd >= 0) Send(fd, CoCancel(callId++));
                nextKeepAlive += std::chrono::milliseconds(plan_.keepAliveMs);
            }
            // Whatever the server says is read and thrown away; a close frees the slot.
            std::vector<pollfd> waiting;
            for (const int fd : fds)
                if (fd >= 0) waiting.push_back({fd, POLLIN, 0});
            ::poll(waiting.data(), waiting.size(), 10);
            for (const pollfd& p : waiting) {
                if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
                std::uint8_t sink[4096];
                const ssize_t n = ::recv(p.fd, sink, sizeof sink, MSG_DONTWAIT);
                if (n > 0) continue;
                for (std::size_t i = 0; i < fds.size(); ++i) {
                    if (fds[i] != p.fd) continue;
                    ::close(fds[i]);
                    fds[i] = -1;
                    reopenAt[i] = Clock::now() + std::chrono::milliseconds(plan_.reopenMs);
                    ++closed_;
                }
            }
            int holding = 0;
            for (const int fd : fds) holding += fd >= 0;
            holding_ = holding;
        }
        for (const int fd : fds)
            if (fd >= 0) ::close(fd);
    }

    static void Send(int fd, const rpc::Bytes& bytes) {
        [[maybe_unused]] const ssize_t n =
            ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }

    const Plan plan_;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> opened_{0};
    std::atomic<std::uint64_t> closed_{0};
    std::atomic<int> holding_{0};
    std::thread thread_;
};

}  // namespace korva::testing
