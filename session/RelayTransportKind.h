#pragma once
// Heads behind the relay program on another PC: "relay:REMOTE_IP[/CLIENT_IP]", and "Remote" in
// the port box. The line is a remote link to the relay, made for each connection with the
// addresses of the spec.

#include "remote/RemoteLink.h"
#include "session/TransportRegistry.h"

namespace korva {

class RelayTransportKind : public TransportKind {
public:
    explicit RelayTransportKind(CRemoteLink::Settings settings = {})
        : settings_(std::move(settings)) {}

    bool Claims(const std::string& spec) const override;
    std::string Problem(const std::string& spec) const override;
    std::vector<std::string> PortBoxEntries() const override { return {kRelayPortName}; }
    bool DevicePresent(const std::string&) const override { return true; }
    bool HasDevice() const override { return false; }
    std::string DeviceKey(const std::string& spec) const override;
    std::string PortBoxName(const std::string&) const override { return kRelayPortName; }
    std::unique_ptr<Transport> Make(const std::string& spec, CLogSink* log) const override;

    // The local address the system would send to `remote` from; "127.0.0.1" when it has none.
    static std::string RoutedLocalAddress(const std::string& remote);

private:
    CRemoteLink::Settings settings_;
};

}  // namespace korva
