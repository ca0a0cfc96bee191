/*
 * Treats link texts as serial ports. CSerialPort::DevicePath turns a text into a device path, and
 * that path decides whether the text is valid, whether its device is present and which device key
 * it has. Make ignores the spec and returns a new serial port object.
 */
#include "session/SerialTransportKind.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>

#include "link/SerialDevices.h"
#include "link/SerialPort.h"

namespace korva {

std::string SerialTransportKind::Problem(const std::string& spec) const {
    if (CSerialPort::DevicePath(spec).empty()) return "'" + spec + "' names no serial device";
    return std::string();
}

std::vector<std::string> SerialTransportKind::PortBoxEntries() const {
    std::vector<std::string> entries;
    // The box lists COM1 to COM8 first, present or not, then the devices found under the device
    // root.
    for (int n = 1; n <= 8; ++n) entries.push_back("COM" + std::to_string(n));
    for (std::string& device : ListSerialDevices(devRoot_)) entries.push_back(std::move(device));
    return entries;
}

bool SerialTransportKind::DevicePresent(const std::string& spec) const {
    // A dangling link (a by-id name of an adapter that was pulled) counts as absent.
    const std::string path = CSerialPort::DevicePath(spec);
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

std::string SerialTransportKind::DeviceKey(const std::string& spec) const {
    // "COM1", "/dev/ttyS0" and a link to it name one device.
    const std::string path = CSerialPort::DevicePath(spec);
    char resolved[PATH_MAX];
    if (!path.empty() && ::realpath(path.c_str(), resolved) != nullptr)
        return std::string("device ") + resolved;
    // When realpath fails (the device is gone, or there is no path), the key falls back to the
    // unresolved path, which is empty when the spec names nothing.
    return "device " + path;
}

std::unique_ptr<Transport> SerialTransportKind::Make(const std::string&, CLogSink*) const {
    return std::make_unique<CSerialPort>();
}

}  // namespace korva
