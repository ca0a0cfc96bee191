/*
 * Makes lines for relay link texts. Claims picks them out, Problem and DeviceKey parse them with
 * ParseRelaySpec, and Make builds a fresh remote link that shares the kind's one callback hub.
 * When a spec names no client address, Make takes the local address that routing would use toward
 * the relay.
 */
#include "session/RelayTransportKind.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace korva {

RelayTransportKind::RelayTransportKind(CRemoteLink::Settings settings)
    : settings_(std::move(settings)),
      hub_(std::make_shared<CallbackHub>(CRemoteLink::HubSettings(settings_))) {}

// Either the port box name itself or any text that starts with the relay prefix (rfind at position
// 0 is a starts-with test).
bool RelayTransportKind::Claims(const std::string& spec) const {
    return spec == kRelayPortName || spec.rfind(kRelaySpecPrefix, 0) == 0;
}

std::string RelayTransportKind::Problem(const std::string& spec) const {
    RelaySpec relay;
    std::string problem;
    return ParseRelaySpec(spec, relay, &problem) ? std::string() : problem;
}

std::string RelayTransportKind::DeviceKey(const std::string& spec) const {
    RelaySpec relay;
    // An unparsable spec is its own key. A parsed one is keyed by its remote address alone, so
    // specs that differ only in client address name one relay.
    if (!ParseRelaySpec(spec, relay, nullptr)) return spec;
    return "relay host " + relay.remoteAddress;
}

std::string RelayTransportKind::RoutedLocalAddress(const std::string& remote) {
    // Connecting a datagram socket sends nothing; it only asks the routing table which of our
    // addresses would carry traffic to the relay.
    std::string fallback = "127.0.0.1";
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(1004);
    if (::inet_pton(AF_INET, remote.c_str(), &to.sin_addr) != 1) return fallback;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return fallback;
    sockaddr_in from{};
    socklen_t length = sizeof from;
    char text[INET_ADDRSTRLEN] = {};
    // If any of the three steps fails, the loopback fallback stands; the socket is closed on every
    // path past its creation.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&from), &length) == 0 &&
        ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text) != nullptr)
        fallback = text;
    ::close(fd);
    return fallback;
}

std::unique_ptr<Transport> RelayTransportKind::Make(const std::string& spec, CLogSink* log) const {
    RelaySpec relay;
    if (!ParseRelaySpec(spec, relay, nullptr)) return nullptr;
    auto link = std::make_unique<CRemoteLink>(settings_, hub_);
    const std::string client =
        relay.clientAddress.empty() ? RoutedLocalAddress(relay.remoteAddress) : relay.clientAddress;
    link->SetAddresses(relay.remoteAddress, client);
    link->SetLogSink(log);
    return link;
}

}  // namespace korva
