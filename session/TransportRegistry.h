#pragma once
// Turns a link into the line under the link engine. A link is a serial port name or device
// path ("COM1", "/dev/ttyUSB0"), or "relay:REMOTE_IP[/CLIENT_IP]" for a head behind the relay
// program on another PC; the port box's "Remote" is the relay whose addresses the operator is
// asked for before the session opens. Each kind of transport lists its own port-box entries,
// says whether its device is there, and makes the line; the registry asks the kinds in turn.

#include <memory>
#include <string>
#include <vector>

#include "link/Transport.h"

namespace korva {

class CLogSink;

class TransportKind {
public:
    virtual ~TransportKind() = default;
    // True when the link text names a link of this kind (well formed or not).
    virtual bool Claims(const std::string& spec) const = 0;
    // Why the link text cannot be opened as it stands; empty when it can.
    virtual std::string Problem(const std::string& spec) const = 0;
    virtual std::vector<std::string> PortBoxEntries() const = 0;
    // Whether the device behind the link text is there right now. A lost line whose device has gone
    // is watched for its return; a kind without devices is always there.
    virtual bool DevicePresent(const std::string& spec) const = 0;
    virtual bool HasDevice() const = 0;
    // What two links share when they reach the same device (the serial device, resolved; the
    // relay host), for refusing two heads on one device.
    virtual std::string DeviceKey(const std::string& spec) const = 0;
    // The name the link has in the port box and the stored settings.
    virtual std::string PortBoxName(const std::string& spec) const { return spec; }
    // A new, closed line for the link text; failures of the line are logged to `log`.
    virtual std::unique_ptr<Transport> Make(const std::string& spec, CLogSink* log) const = 0;
};

class TransportRegistry {
public:
    TransportRegistry();
    ~TransportRegistry();
    TransportRegistry(TransportRegistry&&) noexcept;
    TransportRegistry& operator=(TransportRegistry&&) noexcept;

    // Asked before the kinds added earlier.
    void Add(std::unique_ptr<TransportKind> kind);
    // The kind that claims the link text; nullptr when none does.
    const TransportKind* KindOf(const std::string& spec) const;

    std::string Problem(const std::string& spec) const;
    std::vector<std::string> PortBoxEntries() const;
    bool DevicePresent(const std::string& spec) const;
    bool HasDevice(const std::string& spec) const;
    std::string PortBoxName(const std::string& spec) const;
    std::string DeviceKey(const std::string& spec) const;
    // The line for the link text, or nullptr with the reason in `problem`.
    std::unique_ptr<Transport> Make(const std::string& spec, CLogSink* log,
                                    std::string* problem) const;

private:
    std::vector<std::unique_ptr<TransportKind>> kinds_;
};

// The kinds the program knows: the serial ports and device paths, and relays on the usual ports.
TransportRegistry MakeStandardRegistry();

// What a relay link names: the relay PC and the address it calls this panel back on.
struct RelaySpec {
    std::string remoteAddress;
    std::string clientAddress;  // empty: the local address the system routes to remoteAddress
};
// The port-box name of the relay, and the prefix of a relay link.
inline constexpr const char* kRelayPortName = "Remote";
inline constexpr const char* kRelaySpecPrefix = "relay:";
std::string MakeRelaySpec(const RelaySpec& relay);
// False with the reason for a malformed relay link (or one without addresses: "Remote").
bool ParseRelaySpec(const std::string& spec, RelaySpec& relay, std::string* problem);

}  // namespace korva
