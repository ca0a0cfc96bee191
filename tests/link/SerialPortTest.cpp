/*
 * Exercises CSerialPort against a pseudo-terminal pair: how port names resolve to device paths,
 * and how opening fails with a message that names the path and the system error. Opening is
 * exclusive between objects; the line starts raw at 19200 baud, 8N1; reads do not block and bytes
 * pass unchanged. Each setter is checked both in the port's stored termios (State()) and in the
 * settings the driver reports through PtyPair::SlaveSettings(). On a closed port, the setters
 * return false but still edit the stored state.
 */
#include "link/SerialPort.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "tests/support/PtyPair.h"

namespace korva {
namespace {

using testing::PtyPair;

// COMn becomes /dev/ttyS(n-1), so COM12 gives /dev/ttyS11. Paths under /dev stay as they are, and
// other names get a "/dev/" prefix. COM0, COMX and COM only get the prefix, and an empty name
// stays empty.
TEST(SerialPortNames, ResolveToDevicePaths) {
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"COM1", "/dev/ttyS0"},
        {"COM3", "/dev/ttyS2"},
        {"COM12", "/dev/ttyS11"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"/dev/serial/by-id/usb-FTDI-if00", "/dev/serial/by-id/usb-FTDI-if00"},
        {"ttyUSB1", "/dev/ttyUSB1"},
        {"COM0", "/dev/COM0"},
        {"COMX", "/dev/COMX"},
        {"COM", "/dev/COM"},
        {"Remote", "/dev/Remote"},  // the relay never reaches the serial port
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CSerialPort::DevicePath(c.name), c.path) << c.name;
    }
}

// Read and Write on a port that never opened return -1, and closing it still reports success.
TEST(SerialPortOpen, MissingDeviceFailsWithReadableReason) {
    CSerialPort port;
    EXPECT_FALSE(port.Open("/dev/korva-no-such-device"));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_NE(port.LastError().find("/dev/korva-no-such-device"), std::string::npos);
    EXPECT_NE(port.LastError().find(std::strerror(ENOENT)), std::string::npos);
    char byte = 0;
    EXPECT_EQ(port.Read(&byte, 1), -1);
    EXPECT_EQ(port.Write("x", 1), -1);
    EXPECT_TRUE(port.Close());
}

// /dev/null opens as a file but is refused because it is not a serial device. An empty path fails
// with a non-empty error.
TEST(SerialPortOpen, RefusesWhatIsNoSerialDevice) {
    CSerialPort port;
    EXPECT_FALSE(port.Open("/dev/null"));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_NE(port.LastError().find("/dev/null"), std::string::npos);
    EXPECT_FALSE(port.Open(""));
    EXPECT_FALSE(port.LastError().empty());
}

// The second object is refused while the first holds the device. It succeeds once the first has
// closed, and closing twice is harmless.
TEST(SerialPortOpen, IsExclusiveUntilClosed) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    CSerialPort first;
    CSerialPort second;
    ASSERT_TRUE(first.Open(pty.SlavePath()));
    EXPECT_FALSE(second.Open(pty.SlavePath()));
    EXPECT_NE(second.LastError().find(pty.SlavePath()), std::string::npos);
    EXPECT_TRUE(first.IsOpen()) << "a refused second open must not disturb the first";

    // Reopening through the same object closes the old handle first, so it does not lock
    // itself out.
    EXPECT_TRUE(first.Open(pty.SlavePath()));

    EXPECT_TRUE(first.Close());
    EXPECT_TRUE(first.Close());
    EXPECT_TRUE(second.Open(pty.SlavePath()));
}

// The settings are read back from the driver, so this checks what open applied rather than what
// the object stores.
TEST(SerialPortOpen, BaseSettingsAreRaw19200EightNOne) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    CSerialPort port;
    ASSERT_TRUE(port.Open(pty.SlavePath()));
    const termios t = pty.SlaveSettings();
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B19200));
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (CSTOPB | PARENB | CRTSCTS), 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(t.c_iflag & (ICRNL | IXON | INPCK), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
}

TEST(SerialPortTransfer, ReadIsNonBlockingAndBytesPassUnchanged) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    CSerialPort port;
    ASSERT_TRUE(port.Open(pty.SlavePath()));

    char buffer[64];
    // Nothing waiting: a blocking read would hang here until the test's time-out.
    EXPECT_EQ(port.Read(buffer, sizeof buffer), 0);

    // Carriage returns, line feeds and NUL bytes are carried as they are.
    const std::string reply("ACK\n\0\xB0\r", 7);
    ASSERT_TRUE(pty.Send(reply));
    std::string got;
    // Each pass waits up to 2 s for input and appends whatever one read returns, until all 7 bytes
    // are in or 50 passes are used.
    for (int i = 0; i < 50 && got.size() < reply.size(); ++i) {
        // The tty layer hands the bytes across asynchronously: wait until some are there.
        pollfd ready{port.Descriptor(), POLLIN, 0};
        ASSERT_EQ(::poll(&ready, 1, 2000), 1) << "the reply never arrived";
        const long n = port.Read(buffer, sizeof buffer);
        ASSERT_GE(n, 0);
        got.append(buffer, static_cast<size_t>(n));
    }
    EXPECT_EQ(got, reply);

    const std::string command("?STAT ^\r");
    // Write returns the number of bytes written, and the far end receives them without CR
    // translation.
    EXPECT_EQ(port.Write(command.data(), static_cast<long>(command.size())),
              static_cast<long>(command.size()));
    EXPECT_EQ(pty.Received(), command);

    port.Close();
    // After Close, both directions return -1.
    EXPECT_EQ(port.Read(buffer, sizeof buffer), -1);
    EXPECT_EQ(port.Write(command.data(), 1), -1);
}

// After a hang-up, reads and writes fail but the port stays open. Only a failed attempt to apply
// line settings closes it.
TEST(SerialPortTransfer, AHungUpDeviceFailsButStaysOpenUntilTheDriverRefuses) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    CSerialPort port;
    ASSERT_TRUE(port.Open(pty.SlavePath()));
    pty.HangUp();
    char buffer[16];
    EXPECT_EQ(port.Read(buffer, sizeof buffer), -1);
    EXPECT_EQ(port.Write("?STAT\r", 6), -1);
    EXPECT_TRUE(port.IsOpen());
    // Handing the line state to a driver that refuses it closes the port.
    EXPECT_FALSE(port.SetBaudRate(9600));
    EXPECT_FALSE(port.IsOpen());
}

// Only 1 means one stop bit, while 0, 2 and 15 all mean two. Going back to 1 between cases shows
// that CSTOPB is cleared again, not just set.
TEST(SerialPortSettings, StopBitsOneIsOneAnythingElseIsTwo) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    CSerialPort port;
    ASSERT_TRUE(port.Open(pty.SlavePath()));
    const struct {
        std::uint32_t stopBits;
        bool twoStopBits;
    } cases[] = {{2, true}, {1, false}, {0, true}, {1, false}, {15, true}};
    for (const auto& c : cases) {
        ASSERT_TRUE(port.SetDataFormat(8, c.stopBits)) << c.stopBits;
        EXPECT_EQ((pty.SlaveSettings().c_cflag & CSTOPB) != 0, c.twoStopBits) << c.stopBits;
    }
    EXPECT_TRUE(port.IsOpen());
}

TEST(SerialPortSettings, ParityOffKeepsTheOddEvenChoice) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    CSerialPort port;
    ASSERT_TRUE(port.Open(pty.SlavePath()));
    // A pseudo-terminal always reports parity generation off, so PARENB is checked in the
    // stored state; the check flag and the odd/even choice are read back from the driver.
    const struct {
        // Each step gives the SetParity arguments, followed by the expected PARENB in the stored
        // state and the INPCK and PARODD bits the driver reports.
        bool enabled, odd;
        bool parenb, inpck, parodd;
    } steps[] = {
        {true, true, true, true, true},      // odd parity
        {false, false, false, false, true},  // off: odd stays chosen
        {true, false, true, true, false},    // even parity
        {false, true, false, false, false},  // off again: even stays chosen
    };
    for (const auto& s : steps) {
        ASSERT_TRUE(port.SetParity(s.enabled, s.odd));
        const termios t = pty.SlaveSettings();
        EXPECT_EQ((port.State().c_cflag & PARENB) != 0, s.parenb);
        EXPECT_EQ((t.c_iflag & INPCK) != 0, s.inpck);
        EXPECT_EQ((t.c_cflag & PARODD) != 0, s.parodd);
    }
}

// Turning the handshake off clears CRTSCTS in the driver after it had been set.
TEST(SerialPortSettings, HandshakeOffLeavesRtsCtsOff) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    CSerialPort port;
    ASSERT_TRUE(port.Open(pty.SlavePath()));
    ASSERT_TRUE(port.SetHandshake(true));
    EXPECT_NE(pty.SlaveSettings().c_cflag & CRTSCTS, 0u);
    ASSERT_TRUE(port.SetHandshake(false));
    EXPECT_EQ(pty.SlaveSettings().c_cflag & CRTSCTS, 0u);
    EXPECT_TRUE(port.IsOpen());
}

// The stored state and the driver both report 9600 after a successful change.
TEST(SerialPortSettings, BaudRateAndUnrepresentableValues) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    CSerialPort port;
    ASSERT_TRUE(port.Open(pty.SlavePath()));
    ASSERT_TRUE(port.SetBaudRate(9600));
    EXPECT_EQ(cfgetospeed(&port.State()), static_cast<speed_t>(B9600));
    termios t = pty.SlaveSettings();
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));

    // Values no tty can carry are refused without touching the line.
    EXPECT_FALSE(port.SetBaudRate(12345));
    // 12345 baud and nine data bits have no termios code. Both setters return false, and the
    // driver keeps B9600 and CS8.
    EXPECT_FALSE(port.SetDataFormat(9, 1));
    EXPECT_TRUE(port.IsOpen());
    t = pty.SlaveSettings();
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
}

// Both DTR levels are refused on a pseudo-terminal, yet the port stays open and a read still
// returns 0.
TEST(SerialPortSettings, DtrOnAPseudoTerminalIsRefusedButKeepsThePortOpen) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    CSerialPort port;
    ASSERT_TRUE(port.Open(pty.SlavePath()));
    EXPECT_FALSE(port.SetDtr(false));
    EXPECT_FALSE(port.SetDtr(true));
    EXPECT_TRUE(port.IsOpen());
    char byte = 0;
    EXPECT_EQ(port.Read(&byte, 1), 0);
}

// Each setter fails without a device, but its change is kept: CS7, two stop bits, odd parity,
// RTS/CTS and 4800 all appear in State().
TEST(SerialPortSettings, SettersOnAClosedPortOnlyEditTheStoredState) {
    CSerialPort port;
    EXPECT_FALSE(port.SetDataFormat(7, 2));
    EXPECT_FALSE(port.SetParity(true, true));
    EXPECT_FALSE(port.SetHandshake(true));
    EXPECT_FALSE(port.SetBaudRate(4800));
    EXPECT_FALSE(port.SetDtr(true));
    const termios& s = port.State();
    EXPECT_EQ(s.c_cflag & CSIZE, static_cast<tcflag_t>(CS7));
    EXPECT_NE(s.c_cflag & CSTOPB, 0u);
    EXPECT_EQ(s.c_cflag & (PARENB | PARODD), static_cast<tcflag_t>(PARENB | PARODD));
    EXPECT_NE(s.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(cfgetospeed(&s), static_cast<speed_t>(B4800));
    EXPECT_FALSE(port.IsOpen());
}

}  // namespace
}  // namespace korva
