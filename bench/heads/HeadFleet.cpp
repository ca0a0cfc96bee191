#include "bench/heads/HeadFleet.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QThread>
#include <csignal>
#include <cstdio>
#include <fstream>

namespace korva::bench {

namespace {

bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// A log line is "yyyy-mm-dd hh:mm:ss.mmm RX text": the direction starts at column 24.
bool Received(const std::string& line, const char* command) {
    if (line.size() < 27 || line.compare(24, 3, "RX ") != 0) return false;
    return line.compare(27, std::string::npos, command) == 0 ||
           line.compare(27, std::char_traits<char>::length(command) + 1,
                        std::string(command) + " ") == 0;
}

}  // namespace

CHeadFleet::CHeadFleet(std::string headsim, std::string dir)
    : headsim_(std::move(headsim)), dir_(std::move(dir)) {}

CHeadFleet::~CHeadFleet() {
    StopAll();
}

bool CHeadFleet::Start(const std::string& name, const std::vector<std::string>& options) {
    Member member;
    member.name = name;
    member.link = dir_ + "/" + name;
    member.log = dir_ + "/" + name + ".log";
    member.options = options;
    std::vector<std::string> args{headsim_};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"--link", member.link, "--log", member.log});
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        std::perror("fork");
        return false;
    }
    if (pid == 0) {
        // Only what is safe between fork and exec in a program with threads. A benchmark that
        // is killed must not leave its heads behind; the head's one line on stdout (its
        // pseudo-terminal) is not needed, the link is awaited; nothing of the panel's is
        // passed on.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, STDOUT_FILENO);
        ::close_range(3, ~0U, 0);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    member.pid = pid;
    members_.push_back(std::move(member));
    return true;
}

bool CHeadFleet::WaitForLinks(int timeoutMs) const {
    for (int waited = 0;; waited += 20) {
        bool all = true;
        for (const Member& member : members_) all = all && Exists(member.link);
        if (all) return true;
        if (waited >= timeoutMs) return false;
        QThread::msleep(20);
    }
}

void CHeadFleet::StopAll() {
    for (const Member& member : members_)
        if (member.pid > 0) ::kill(member.pid, SIGTERM);
    for (Member& member : members_) {
        if (member.pid <= 0) continue;
        // A head says goodbye on its line and removes its link: a few milliseconds.
        int status = 0;
        pid_t done = 0;
        for (int waited = 0; waited < 3000 && (done = ::waitpid(member.pid, &status, WNOHANG)) == 0;
             waited += 10)
            QThread::msleep(10);
        if (done == 0) {
            ::kill(member.pid, SIGKILL);
            ::waitpid(member.pid, &status, 0);
        }
        member.pid = -1;
    }
}

std::vector<HeadEntry> CHeadFleet::Entries() const {
    std::vector<HeadEntry> entries;
    for (const Member& member : members_) entries.push_back({member.name, member.link});
    return entries;
}

Goodbye ReadGoodbye(const std::string& logPath) {
    Goodbye goodbye;
    std::ifstream log(logPath, std::ios::binary);
    std::string line;
    while (std::getline(log, line)) {
        if (!goodbye.remoteOff) {
            goodbye.remoteOff = Received(line, "/REMOTE-");
        } else if (Received(line, "!CHK-")) {
            goodbye.checksumOff = true;
            break;
        }
    }
    return goodbye;
}

}  // namespace korva::bench
