#pragma once
// Heads behind the relay program on another PC: "relay:REMOTE_IP[/CLIENT_IP]", and "Remote" in
// the port box. The line is a remote link to the relay, made for each connection with the
// addresses it names; every link the kind makes is called back through its one callback hub,
// which hands each relay's lines to the link of that relay and refuses a second link to it.

#include <memory>

#include "remote/CallbackHub.h"
#include "remote/RemoteLink.h"
#include "session/TransportRegistry.h"

namespace korva {

class RelayTransportKind : public TransportKind {
public:
    explicit RelayTransportKind(CRemoteLink::Settings settings = {});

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

    // The callback server of the links this kind makes (on the settings' callback address and
    // port).
    CallbackHub& Hub() const { return *hub_; }

private:
    CRemoteLink::Settings settings_;
    // Shared, not owned outright: Make is const, yet each link it makes registers with the hub
    // (the hub's state is the links', not the kind's), and a link may outlive the kind that
    // made it, so each link holds the hub as well.
    std::shared_ptr<CallbackHub> hub_;
};

}  // namespace korva
