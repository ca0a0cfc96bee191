#pragma once
// Serial heads: every link that no other kind claims is a port name or a device path. The port
// box lists "COM1" … "COM8" and the serial devices present; a device is there when its node is.

#include <string>

#include "session/TransportRegistry.h"

namespace korva {

class SerialTransportKind : public TransportKind {
public:
    // `devRoot` is where the serial devices are looked for ("/dev"; tests use a folder of their
    // own).
    explicit SerialTransportKind(std::string devRoot = "/dev") : devRoot_(std::move(devRoot)) {}

    bool Claims(const std::string& spec) const override { return !spec.empty(); }
    std::string Problem(const std::string& spec) const override;
    std::vector<std::string> PortBoxEntries() const override;
    bool DevicePresent(const std::string& spec) const override;
    bool HasDevice() const override { return true; }
    std::string DeviceKey(const std::string& spec) const override;
    std::unique_ptr<Transport> Make(const std::string& spec, CLogSink* log) const override;

private:
    std::string devRoot_;
};

}  // namespace korva
