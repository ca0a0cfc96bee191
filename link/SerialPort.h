#pragma once
// One serial device opened for non-blocking byte transfer. It knows nothing of the protocol:
// it opens the tty exclusively with a fixed set of base settings, lets its owner change single
// line settings afterwards, and moves raw bytes. Its only owner is the link engine.

#include <termios.h>

#include <cstdint>
#include <string>

#include "link/Transport.h"

namespace korva {

class CSerialPort : public Transport {
public:
    CSerialPort();
    ~CSerialPort() override;
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    // "COM1".."COMn" name /dev/ttyS0..; a name beginning with "/" is a device path as it
    // stands; any other name is looked up under /dev/; an empty name is no device (empty).
    static std::string DevicePath(const std::string& portName);

    // True when the device is open and configured. Opening an open port reopens it.
    bool Open(const std::string& portName) override;
    // Always true; closing a closed port makes no system call.
    bool Close() override;
    bool IsOpen() const override { return fd_ >= 0; }

    // Each setter edits the stored line state and hands it to the driver. On a closed port only
    // the stored state changes (and the result is false); a driver refusal closes the port.
    // A value the line cannot represent (an unknown rate, a byte size outside 5..8) is refused
    // without touching the stored state or the port.
    bool SetBaudRate(std::uint32_t rate);
    bool SetDataFormat(std::uint8_t dataBits, std::uint32_t stopBits);
    bool SetHandshake(bool on);
    bool SetParity(bool enabled, bool odd);
    // Raises or drops DTR. True if the driver accepted; a device without modem lines (a
    // pseudo-terminal) refuses, which gives false but leaves the port open.
    bool SetDtr(bool on);

    // Never blocks: the bytes waiting (at most capacity), 0 when none, -1 when closed or failed.
    long Read(char* buffer, long capacity) override;
    // Never blocks: the count the driver took (possibly short, 0 when its buffer is full), or -1
    // when closed or failed. The descriptor turns writable when there is room again.
    long Write(const char* buffer, long count) override;
    int Descriptor() const override { return fd_; }
    void SetLineFormat(const LineFormat& format) override;

    // The operating system's reason for the last failed Open (reason and device path).
    const std::string& LastError() const override { return lastError_; }
    // The stored line state, as last edited (tests and diagnostics).
    const termios& State() const { return state_; }

private:
    bool ApplyState();
    bool Fail(const std::string& what, const std::string& path, int error);

    int fd_ = -1;
    termios state_{};
    std::string lastError_;
};

}  // namespace korva
