// The korva-headsim program itself, over a real pseudo-terminal: what a panel opening the
// printed path sees, across closing and reopening the line, and a clean exit on SIGTERM.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/HeadsimProcess.h"
#include "tests/support/ScratchDir.h"
#include "tools/headsim/Checksum.h"
#include "tools/headsim/HeadLoop.h"
#include "tools/headsim/TrafficLog.h"

namespace korva::headsim {
namespace {

// Feed may cut a command anywhere, and bytes wait in the assembler between calls; Take hands out
// one finished line per call. After the second Feed, "?STAT" and "?LEV" are complete while "!RU"
// has no carriage return yet, so the third Take fails and "!RU" stays pending.
TEST(LineAssembler, CutsAtCarriageReturns) {
    LineAssembler assembler;
    std::string line;
    assembler.Feed("?ST", 3);
    EXPECT_FALSE(assembler.Take(line)) << "no carriage return yet";
    assembler.Feed("AT\r\r\n?LEV\r!RU", 13);
    ASSERT_TRUE(assembler.Take(line));
    EXPECT_EQ(line, "?STAT");
    ASSERT_TRUE(assembler.Take(line));
    EXPECT_EQ(line, "?LEV") << "a terminal's line feed does not stick to the next command";
    EXPECT_FALSE(assembler.Take(line));

    // The pending "!RU" and the kMaxLine + 10 x's make one line longer than the limit; at its
    // carriage return it is thrown away, so the next Take starts at "?WD".
    std::string flood(LineAssembler::kMaxLine + 10, 'x');
    flood += "\r?WD\r";
    assembler.Feed(flood.data(), flood.size());
    ASSERT_TRUE(assembler.Take(line));
    EXPECT_EQ(line, "?WD") << "an overlong line is dropped whole, with what came before it";
}

// Printable characters pass unchanged, while the backslash, the line feed and bytes outside the
// printable range come out as \xHH with upper-case hex, so a real backslash cannot be read as the
// start of an escape.
TEST(TrafficLog, EscapesBytesThatWouldBreakTheLine) {
    EXPECT_EQ(TrafficLog::Escape(std::string("?STAT ^")), "?STAT ^");
    EXPECT_EQ(TrafficLog::Escape(std::string("a\\b\n\x0E\xB0", 6)), "a\\x5Cb\\x0A\\x0E\\xB0");
}

// The panel's end of the line: opened raw, like a serial port.
class PanelEnd {
public:
    // O_NOCTTY keeps the pseudo-terminal from becoming the test's controlling terminal, and
    // cfmakeraw turns off echo and line handling, so each '\r' reaches the head as sent and
    // nothing echoed comes back as a reply. A failed open leaves fd_ at -1 for IsOpen.
    explicit PanelEnd(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY);
        if (fd_ < 0) return;
        termios tio{};
        ::tcgetattr(fd_, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(fd_, TCSANOW, &tio);
    }
    ~PanelEnd() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool IsOpen() const { return fd_ >= 0; }
    // Writes the line and collects the reply lines until `count` have come or 2 s passed.
    std::vector<std::string> Ask(const std::string& line, size_t count = 1) {
        std::string framed = line + "\r";
        // A short or failed write returns no lines, so the caller's comparison fails instead of
        // waiting.
        if (::write(fd_, framed.data(), framed.size()) != static_cast<ssize_t>(framed.size()))
            return {};
        std::vector<std::string> lines;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        // Polls in 50 ms slices, so a quiet line only re-checks the deadline. Bytes after the last
        // '\r' stay in partial_ and start the next reply, even in a later Ask; one read may finish
        // more than `count` lines, and all are returned.
        while (lines.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            char buffer[256];
            ssize_t n = ::read(fd_, buffer, sizeof buffer);
            for (ssize_t i = 0; i < n; ++i) {
                if (buffer[i] == '\r') {
                    lines.push_back(partial_);
                    partial_.clear();
                } else {
                    partial_ += buffer[i];
                }
            }
        }
        return lines;
    }

private:
    int fd_ = -1;
    std::string partial_;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The panel opens the line first through the link, later through the printed pty path; closing
// every descriptor on the panel's side in between must neither end the head nor reset its checksum
// setting.
TEST(HeadProgram, ServesThePanelAcrossReopeningAndExitsCleanly) {
    const korva::testing::ScratchDir dir("korva-headsim");
    const std::string link = dir / "link";
    const std::string log = dir / "log";
    korva::testing::HeadsimProcess head({"--link", link, "--log", log});
    ASSERT_EQ(head.Path().rfind("/dev/pts/", 0), 0u) << head.Path();

    {
        PanelEnd panel(link);
        ASSERT_TRUE(panel.IsOpen());
        EXPECT_EQ(panel.Ask("?CHK"), std::vector<std::string>{"?CHK- ACK"});
        EXPECT_EQ(panel.Ask("!CHK+"), std::vector<std::string>{"!CHK+ ACK"});
        EXPECT_EQ(panel.Ask(WithChecksum("!RUN 100")), std::vector<std::string>{"!RUN 100 ACK"});
    }
    // The panel let go and comes back: the head kept running and kept its state.
    PanelEnd again(head.Path());
    ASSERT_TRUE(again.IsOpen());
    // Checksums turned on by "!CHK+" before the close still hold: the plain "?LEV" is refused, the
    // checked one answered with the level 100 set earlier.
    EXPECT_EQ(again.Ask("?LEV"), std::vector<std::string>{"ERR ?LEV"});
    EXPECT_EQ(again.Ask(WithChecksum("?LEV")), std::vector<std::string>{"?LEV L100 M ACK"});

    EXPECT_EQ(head.Stop(SIGTERM), 0);
    struct stat info {};
    EXPECT_NE(::lstat(link.c_str(), &info), 0) << "the link goes with the head";

    // Each logged line carries RX or TX before the escaped text, so a checked command appears with
    // its checksum byte escaped.
    std::string traffic = ReadFile(log);
    EXPECT_NE(traffic.find(" RX ?CHK\n"), std::string::npos) << traffic;
    EXPECT_NE(traffic.find(" TX ?CHK- ACK\n"), std::string::npos);
    EXPECT_NE(traffic.find(" RX !RUN 100 \\x0F\n"), std::string::npos) << "checksum 15, escaped";
    EXPECT_NE(traffic.find(" RX ?LEV\n"), std::string::npos);
}

TEST(HeadProgram, ReplacesOnlyAStaleLink) {
    const korva::testing::ScratchDir dir("korva-headsim");
    const std::string link = dir / "link";
    // The link points at a path that does not exist, so it counts as stale: the head must replace
    // it with a link to its own pty, which readlink then shows.
    ASSERT_EQ(::symlink("/nonexistent/pts/99", link.c_str()), 0);
    {
        korva::testing::HeadsimProcess head({"--link", link});
        ASSERT_FALSE(head.Path().empty());
        char target[256] = {};
        ASSERT_GT(::readlink(link.c_str(), target, sizeof target - 1), 0);
        EXPECT_EQ(head.Path(), target);
        EXPECT_EQ(head.Stop(SIGINT), 0);
    }
    // A link to a live file is someone else's: the head refuses to start.
    ASSERT_EQ(::symlink("/dev/null", link.c_str()), 0);
    korva::testing::HeadsimProcess refused({"--link", link});
    EXPECT_TRUE(refused.Path().empty());
    char target[256] = {};
    ASSERT_GT(::readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "/dev/null");
}

}  // namespace
}  // namespace korva::headsim
