#pragma once
// Runs korva-headsim as a child process for tests: starts it with the given options, reads the
// line's path from its first output line, and stops it (or kills it when the test is over).
// The program's path comes from the build (KORVA_HEADSIM_PATH).

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace korva::testing {

// A running korva-headsim with its stdout read for the path.
class HeadsimProcess {
public:
    HeadsimProcess(const HeadsimProcess&) = delete;
    HeadsimProcess& operator=(const HeadsimProcess&) = delete;
    explicit HeadsimProcess(std::vector<std::string> args) {
        int out[2];
        if (::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            std::vector<char*> argv;
            static std::string program = KORVA_HEADSIM_PATH;
            argv.push_back(program.data());
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        stdout_ = ::fdopen(out[0], "r");
        char buffer[256] = {};
        if (stdout_ != nullptr && std::fgets(buffer, sizeof buffer, stdout_) != nullptr) {
            path_ = buffer;
            if (!path_.empty() && path_.back() == '\n') path_.pop_back();
        }
    }
    ~HeadsimProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (stdout_ != nullptr) std::fclose(stdout_);
    }
    const std::string& Path() const { return path_; }
    // Sends the signal and returns the exit status, or -1 if it did not end within 5 s.
    int Stop(int signal) {
        ::kill(pid_, signal);
        for (int i = 0; i < 500; ++i) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            ::usleep(10000);
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    FILE* stdout_ = nullptr;
    std::string path_;
};

}  // namespace korva::testing
