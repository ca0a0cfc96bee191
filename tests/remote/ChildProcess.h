#pragma once
// A program run by a test: its standard output read line by line with a time limit, its
// standard input held open (closing it tells some peers to end), and a kill at the end.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace korva::testing {

class ChildProcess {
public:
    enum class Errors { kQuiet, kWithOutput };
    explicit ChildProcess(std::vector<std::string> argv, Errors errors = Errors::kQuiet) {
        int out[2];
        int in[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(in, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::dup2(in[0], 0);
            if (errors == Errors::kQuiet) {
                const int null = ::open("/dev/null", O_WRONLY);
                ::dup2(null, 2);
            } else {
                ::dup2(1, 2);
            }
            // Dies with the test, even when the test itself is killed: a relay left behind would
            // hold its fixed port against the next run.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            // A test run from a background shell ignores SIGINT; the program should not.
            ::signal(SIGINT, SIG_DFL);
            ::signal(SIGTERM, SIG_DFL);
            std::vector<char*> args;
            for (std::string& a : argv) args.push_back(a.data());
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(in[0]);
        out_ = out[0];
        in_ = in[1];
    }
    ~ChildProcess() {
        CloseInput();
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next line of output without its newline; false at the end or after `timeoutMs`.
    bool ReadLine(std::string& line, int timeoutMs = 10000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const std::size_t newline = buffer_.find('\n');
            if (newline != std::string::npos) {
                line = buffer_.substr(0, newline);
                buffer_.erase(0, newline + 1);
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  end - std::chrono::steady_clock::now())
                                  .count();
            pollfd p{out_, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
            char chunk[512];
            const ssize_t n = ::read(out_, chunk, sizeof chunk);
            if (n <= 0) return false;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }
    // Every remaining line until the program ends (or `timeoutMs` passes).
    std::vector<std::string> RestOfOutput(int timeoutMs = 20000) {
        std::vector<std::string> lines;
        std::string line;
        while (ReadLine(line, timeoutMs)) lines.push_back(line);
        return lines;
    }
    void CloseInput() {
        if (in_ >= 0) ::close(in_);
        in_ = -1;
    }
    // Sends `signal` and returns the exit status, or -1 if it did not end within 10 s.
    int Stop(int signal = SIGTERM) {
        if (pid_ <= 0) return -1;
        ::kill(pid_, signal);
        return Wait(10000);
    }
    int Wait(int timeoutMs) {
        for (int waited = 0; waited <= timeoutMs; waited += 10) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            ::usleep(10000);
        }
        return -1;
    }
    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int in_ = -1;
    std::string buffer_;
};

}  // namespace korva::testing
