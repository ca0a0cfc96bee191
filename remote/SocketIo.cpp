/*
 * Runs the RPC layer's socket steps against a steady-clock deadline: each step makes a
 * non-blocking call and, when it would block, waits in WaitFor, which polls the descriptor (and an
 * optional wake descriptor) for the time left. ConnectBefore returns an owning Socket; SendAll and
 * ReceivePdu then work on its raw descriptor. ReceivePdu feeds received bytes to a PduFramer until
 * it yields a whole PDU. Every failure leaves its reason in the caller's error string.
 */
#include "remote/SocketIo.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace korva::rpc {

namespace {

// A deadline already passed gives 0, so poll checks readiness once without blocking; the cast
// truncates, so 1.9 ms left gives a timeout of 1.
int MillisecondsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(left);
}

// Waits for `events` on fd: 1 ready, 0 timed out, -1 failed or woken.
int WaitFor(int fd, short events, Clock::time_point deadline, int wakeFd, std::string& error) {
    // After EINTR the loop asks MillisecondsLeft again, so interruptions never stretch the wait
    // past the deadline.
    for (;;) {
        pollfd fds[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
        // With no wake descriptor only the first entry is polled.
        const int count = ::poll(fds, wakeFd >= 0 ? 2 : 1, MillisecondsLeft(deadline));
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            error = std::strerror(errno);
            return -1;
        }
        if (count == 0) {
            error = "timed out";
            return 0;
        }
        // When the wake descriptor and fd are both ready, stopping wins over the socket's
        // readiness.
        if (wakeFd >= 0 && (fds[1].revents & POLLIN)) {
            error = "stopped";
            return -1;
        }
        return 1;
    }
}

}  // namespace

// The self-check matters: Close followed by Release on the same object would close the descriptor
// and leave fd_ at -1.
Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.Release();
    }
    return *this;
}

int Socket::Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void Socket::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// Dotted text is parsed directly without a lookup; otherwise the first IPv4 stream result of
// getaddrinfo is taken.
bool ResolveIpv4(const std::string& host, in_addr& address, std::string& error) {
    if (::inet_pton(AF_INET, host.c_str(), &address) == 1) return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0 || found == nullptr) {
        error = rc != 0 ? ::gai_strerror(rc) : "no IPv4 address";
        return false;
    }
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return true;
}

std::string AddressText(const in_addr& address) {
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

Socket ConnectBefore(const sockaddr_in& to, const sockaddr_in& from, Clock::time_point deadline,
                     std::string& error) {
    Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket.Valid()) {
        error = std::strerror(errno);
        return Socket();
    }
    // Binding happens only for a specific local address; INADDR_ANY leaves both address and port
    // to connect.
    if (from.sin_addr.s_addr != htonl(INADDR_ANY)) {
        // The local port is left to connect, which picks it for this peer alone, as it does
        // for an unbound socket: a relay calling back from its own address makes a connection
        // per line, and a port taken at bind would stay out of use for the whole TIME_WAIT.
        const int yes = 1;
        ::setsockopt(socket.Fd(), IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &yes, sizeof yes);
        if (::bind(socket.Fd(), reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0) {
            error = std::string("bind: ") + std::strerror(errno);
            return Socket();
        }
    }
    // A non-blocking connect normally fails with EINPROGRESS; writability then means it finished,
    // and SO_ERROR tells whether it succeeded. Each early return drops the local Socket, which
    // closes the descriptor.
    if (::connect(socket.Fd(), reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        if (errno != EINPROGRESS) {
            error = std::strerror(errno);
            return Socket();
        }
        if (WaitFor(socket.Fd(), POLLOUT, deadline, -1, error) != 1) return Socket();
        int soError = 0;
        socklen_t length = sizeof soError;
        ::getsockopt(socket.Fd(), SOL_SOCKET, SO_ERROR, &soError, &length);
        if (soError != 0) {
            error = std::strerror(soError);
            return Socket();
        }
    }
    return socket;
}

// MSG_DONTWAIT keeps each send from blocking; a partial send advances `sent`, and EAGAIN waits for
// POLLOUT within the same deadline.
bool SendAll(int fd, const Bytes& data, Clock::time_point deadline, std::string& error) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n =
            ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            error = std::strerror(errno);
            return false;
        }
        if (WaitFor(fd, POLLOUT, deadline, -1, error) != 1) return false;
    }
    return true;
}

bool ReceivePdu(int fd, PduFramer& framer, Bytes& pdu, Clock::time_point deadline,
                std::string& error, int wakeFd) {
    // The framer is asked first, so a PDU already buffered by an earlier call is returned without
    // reading.
    for (;;) {
        switch (framer.Pop(pdu)) {
            case PduFramer::Next::kPdu:
                return true;
            case PduFramer::Next::kBroken:
                error = "not a DCE/RPC packet";
                return false;
            case PduFramer::Next::kNeedMore:
                break;
        }
        if (WaitFor(fd, POLLIN, deadline, wakeFd, error) != 1) return false;
        std::uint8_t buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0) {
            error = "connection closed by peer";
            return false;
        }
        if (n < 0) {
            // A readiness report that finds nothing to read goes back to waiting rather than
            // failing.
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            error = std::strerror(errno);
            return false;
        }
        framer.Feed(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace korva::rpc
