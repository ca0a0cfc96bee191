#pragma once
// The few socket operations the RPC client and server need, each bounded in time: resolving an
// IPv4 address, connecting with a deadline, and moving whole PDUs with a deadline. Failures
// come back as the reason in words ("timed out", "Connection refused").

#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "remote/RpcBytes.h"
#include "remote/RpcPdu.h"

namespace korva::rpc {

using Clock = std::chrono::steady_clock;

// Owns one file descriptor.
class Socket {
public:
    Socket() = default;
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() { Close(); }
    Socket(Socket&& other) noexcept : fd_(other.Release()) {}
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    int Fd() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    int Release();
    void Close();

private:
    int fd_ = -1;
};

// A host name or dotted address, resolved to one IPv4 address.
bool ResolveIpv4(const std::string& host, in_addr& address, std::string& error);
std::string AddressText(const in_addr& address);

// Connects to `to` (from `from` when its address is not INADDR_ANY) within the time left.
Socket ConnectBefore(const sockaddr_in& to, const sockaddr_in& from, Clock::time_point deadline,
                     std::string& error);
bool SendAll(int fd, const Bytes& data, Clock::time_point deadline, std::string& error);
// Reads until `framer` yields a whole PDU. `wakeFd`, when readable, ends the wait early.
bool ReceivePdu(int fd, PduFramer& framer, Bytes& pdu, Clock::time_point deadline,
                std::string& error, int wakeFd = -1);

}  // namespace korva::rpc
