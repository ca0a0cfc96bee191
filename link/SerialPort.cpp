#include "link/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace korva {

namespace {

struct RateCode {
    std::uint32_t rate;
    speed_t code;
};

constexpr RateCode kRates[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

bool RateToCode(std::uint32_t rate, speed_t& code) {
    for (const RateCode& entry : kRates) {
        if (entry.rate == rate) {
            code = entry.code;
            return true;
        }
    }
    return false;
}

// "COM" followed by nothing but digits, at least one, and not COM0.
bool ComNumber(const std::string& name, unsigned long& number) {
    if (name.size() < 4 || name.compare(0, 3, "COM") != 0) return false;
    number = 0;
    for (size_t i = 3; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
        number = number * 10 + static_cast<unsigned long>(name[i] - '0');
        if (number > 100000) return false;
    }
    return number >= 1;
}

// Modem-line ioctls on a device that has none (a pseudo-terminal, some USB bridges).
bool NoModemLines(int error) {
    return error == ENOTTY || error == EINVAL || error == ENOTSUP;
}

}  // namespace

CSerialPort::CSerialPort() = default;

CSerialPort::~CSerialPort() {
    Close();
}

std::string CSerialPort::DevicePath(const std::string& portName) {
    if (portName.empty()) return {};
    unsigned long number = 0;
    if (ComNumber(portName, number)) return "/dev/ttyS" + std::to_string(number - 1);
    if (portName[0] == '/') return portName;
    return "/dev/" + portName;
}

bool CSerialPort::Fail(const std::string& what, const std::string& path, int error) {
    lastError_ = what + " " + path + ": " + std::strerror(error);
    Close();
    return false;
}

bool CSerialPort::Open(const std::string& portName) {
    Close();
    const std::string path = DevicePath(portName);
    if (path.empty()) {
        lastError_ = "\"" + portName + "\" is not a serial device";
        return false;
    }

    // O_NONBLOCK so that neither the open (waiting for carrier) nor any later read can stall
    // the user-interface thread.
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return Fail("cannot open", path, errno);

    // Exclusive use, as the port would be on a system that shares nothing: TIOCEXCL keeps other
    // users out, the advisory lock keeps out a second open by root and by this very process.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        return Fail("cannot lock", path, error == EWOULDBLOCK ? EBUSY : error);
    }
    if (::ioctl(fd_, TIOCEXCL) != 0) return Fail("cannot claim", path, errno);

    // Driver queue sizes have no meaning here: the tty layer sizes its own buffers, so there is
    // nothing to set. Read and write time-outs are done by O_NONBLOCK and the bounded Write.
    if (::tcgetattr(fd_, &state_) != 0) return Fail("not a serial device:", path, errno);

    ::cfmakeraw(&state_);
    state_.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | ISTRIP | IGNPAR);
    state_.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    state_.c_cflag |= CS8 | CREAD | CLOCAL;
    state_.c_cc[VMIN] = 0;
    state_.c_cc[VTIME] = 0;
    ::cfsetispeed(&state_, B19200);
    ::cfsetospeed(&state_, B19200);
    if (::tcsetattr(fd_, TCSANOW, &state_) != 0) return Fail("cannot configure", path, errno);

    // DTR raised while open. The tty layer raises it on open already; a device without modem
    // lines has nothing to raise, which is no reason to refuse it.
    int dtr = TIOCM_DTR;
    if (::ioctl(fd_, TIOCMBIS, &dtr) != 0 && !NoModemLines(errno)) {
        return Fail("cannot raise DTR on", path, errno);
    }
    lastError_.clear();
    return true;
}

bool CSerialPort::Close() {
    if (fd_ < 0) return true;
    // The exclusive flag lives with the tty, not with our descriptor: a pseudo-terminal's slave
    // outlives our close while its master is held, so release it for the next open.
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
    return true;
}

bool CSerialPort::ApplyState() {
    if (fd_ < 0) return false;
    if (::tcsetattr(fd_, TCSANOW, &state_) != 0) {
        Close();
        return false;
    }
    return true;
}

bool CSerialPort::SetBaudRate(std::uint32_t rate) {
    speed_t code = 0;
    if (!RateToCode(rate, code)) return false;
    ::cfsetispeed(&state_, code);
    ::cfsetospeed(&state_, code);
    return ApplyState();
}

bool CSerialPort::SetDataFormat(std::uint8_t dataBits, std::uint32_t stopBits) {
    tcflag_t size = 0;
    switch (dataBits) {
        case 5:
            size = CS5;
            break;
        case 6:
            size = CS6;
            break;
        case 7:
            size = CS7;
            break;
        case 8:
            size = CS8;
            break;
        default:
            return false;
    }
    state_.c_cflag = (state_.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | size;
    if (stopBits == 1) {
        state_.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
    } else {
        state_.c_cflag |= CSTOPB;
    }
    return ApplyState();
}

bool CSerialPort::SetHandshake(bool on) {
    if (on) {
        state_.c_cflag |= CRTSCTS;
    } else {
        state_.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    }
    if (!ApplyState()) return false;
    if (!on) {
        // Without handshake RTS is held raised, not dropped. Best effort: a device without
        // modem lines has no RTS to raise.
        int rts = TIOCM_RTS;
        ::ioctl(fd_, TIOCMBIS, &rts);
    }
    return true;
}

bool CSerialPort::SetParity(bool enabled, bool odd) {
    if (enabled) {
        state_.c_cflag |= PARENB;
        state_.c_iflag |= INPCK;
        if (odd) {
            state_.c_cflag |= PARODD;
        } else {
            state_.c_cflag &= ~static_cast<tcflag_t>(PARODD);
        }
    } else {
        // The odd/even choice stays as it was, for a later switch back on.
        state_.c_cflag &= ~static_cast<tcflag_t>(PARENB);
        state_.c_iflag &= ~static_cast<tcflag_t>(INPCK);
    }
    return ApplyState();
}

bool CSerialPort::SetDtr(bool on) {
    if (fd_ < 0) return false;
    int dtr = TIOCM_DTR;
    return ::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &dtr) == 0;
}

long CSerialPort::Read(char* buffer, long capacity) {
    if (fd_ < 0 || buffer == nullptr) return -1;
    if (capacity <= 0) return 0;
    // In raw mode an empty read would take a second call to tell an idle line from a hung-up
    // one; a poll that reports nothing at all answers both in one. Anything else (bytes, a
    // hang-up, an error) goes the read's way.
    pollfd waiting{fd_, POLLIN, 0};
    if (::poll(&waiting, 1, 0) == 0) return 0;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, static_cast<size_t>(capacity));
        if (got > 0) return static_cast<long>(got);
        if (got == 0) {
            // In raw mode an empty line also reads as 0; only a hang-up (an unplugged adapter,
            // a closed pseudo-terminal master) says so in poll.
            pollfd state{fd_, POLLIN, 0};
            if (::poll(&state, 1, 0) > 0 && (state.revents & (POLLHUP | POLLERR)) != 0) return -1;
            return 0;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        return -1;
    }
}

long CSerialPort::Write(const char* buffer, long count) {
    if (fd_ < 0 || buffer == nullptr) return -1;
    if (count <= 0) return 0;
    for (;;) {
        const ssize_t put = ::write(fd_, buffer, static_cast<size_t>(count));
        if (put >= 0) return static_cast<long>(put);
        if (errno == EINTR) continue;
        // A full line is no failure: the caller writes the rest when the line has room.
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        return -1;
    }
}

void CSerialPort::SetLineFormat(const LineFormat& format) {
    SetBaudRate(format.baudRate);
    SetDataFormat(format.dataBits, format.stopBits);
    SetHandshake(format.handshake);
    SetDtr(format.dtr);
    SetParity(format.parity, format.oddParity);
}

}  // namespace korva
