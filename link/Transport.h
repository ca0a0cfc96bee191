#pragma once
// The line under the link engine: whatever moves the head's bytes. The serial port is one; the
// remote session to a relay PC is the other. The engine frames, splits and times lines itself
// and only asks the line to open, move bytes without blocking, and say why it failed.

#include <cstdint>
#include <functional>
#include <string>

namespace korva {

// The head's byte format on a serial line. A line that has no such settings (the relay PC sets
// its own port) ignores it.
struct LineFormat {
    std::uint32_t baudRate = 9600;
    std::uint8_t dataBits = 8;
    std::uint32_t stopBits = 1;
    bool parity = false;
    bool oddParity = true;
    bool handshake = false;
    bool dtr = false;
};

class Transport {
public:
    virtual ~Transport() = default;

    // True when the line is ready for bytes. Opening an open line reopens it.
    virtual bool Open(const std::string& portName) = 0;
    // Always true; closing a closed line does nothing.
    virtual bool Close() = 0;
    virtual bool IsOpen() const = 0;

    // Never blocks: the bytes waiting (at most capacity), 0 when none, -1 when closed or failed.
    // Fewer bytes than capacity means that nothing more was waiting at that moment.
    virtual long Read(char* buffer, long capacity) = 0;
    // Bounded: hands the bytes to the line within a short, fixed time. The count taken (possibly
    // short), or -1 when closed or when nothing could be written.
    virtual long Write(const char* buffer, long count) = 0;

    // The operating system's (or the network's) reason for the last failure, for the log.
    virtual const std::string& LastError() const = 0;

    // How the owner learns that bytes wait to be read (or that a refused write may be tried
    // again) without asking over and over. A line with a file descriptor names it, and the
    // owner watches it; a line without one (the remote link) calls the wake-up instead, from
    // any thread, and must never block in it.
    virtual int Descriptor() const { return -1; }
    // Applied to an open line; results are not examined: a device that refuses a setting is
    // found out by the silence watchdog.
    virtual void SetLineFormat(const LineFormat& /*format*/) {}
    virtual void SetWakeup(std::function<void()> /*wake*/) {}
};

}  // namespace korva
