#include "audit/AuditTrail.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "audit/AlarmAudit.h"
#include "audit/AuditLine.h"

namespace korva {

namespace {

std::string Reason(int error) {
    return std::strerror(error);
}

bool MakeFolders(const std::string& path, std::string* reason) {
    // Every folder on the way to the file, from the top; one that exists already is fine.
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            if (reason) *reason = folder + ": " + Reason(errno);
            return false;
        }
    }
    return true;
}

// Writes all of `bytes`, as far as the system lets; false with errno set when it stops.
bool WriteAll(int fd, const std::string& bytes, size_t& written) {
    written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

AuditIdentity AuditIdentity::OfThisProcess() {
    AuditIdentity identity;
    if (const char* login = ::getlogin(); login != nullptr && *login != '\0') {
        identity.user = login;
    } else {
        std::vector<char> buffer(16384);
        passwd entry{};
        passwd* found = nullptr;
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
            found != nullptr)
            identity.user = found->pw_name;
        else if (const char* user = std::getenv("USER"))
            identity.user = user;
    }
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0) identity.host = host;
    return identity;
}

std::string DefaultAuditPath() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') return std::string(state) + "/korva/audit.jsonl";
    const char* home = std::getenv("HOME");
    std::string base = home != nullptr ? home : "";
    if (base.empty()) {
        std::vector<char> buffer(16384);
        passwd entry{};
        passwd* found = nullptr;
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
            found != nullptr)
            base = found->pw_dir;
    }
    return base + "/.local/state/korva/audit.jsonl";
}

AuditTrail::AuditTrail(AuditIdentity identity, Clock clock)
    : identity_(std::move(identity)), clock_(std::move(clock)) {}

AuditTrail::~AuditTrail() {
    if (fd_ >= 0) ::close(fd_);
}

bool AuditTrail::Open(const std::string& path, bool makeFolders, std::string* reason) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    path_ = path;
    if (path.empty()) {
        if (reason) *reason = "no file name";
        return false;
    }
    if (makeFolders && !MakeFolders(path, reason)) return false;
    fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        if (reason) *reason = Reason(errno);
        return false;
    }
    // A file that ends inside a line (a crash, a full disk before this run) gets its next line
    // on a line of its own.
    // (Read through a descriptor of its own: the one that writes only ever appends.)
    brokenLine_ = false;
    struct stat info {};
    if (::fstat(fd_, &info) == 0 && info.st_size > 0) {
        const int reader = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        char last = '\n';
        if (reader >= 0 && ::pread(reader, &last, 1, info.st_size - 1) == 1 && last != '\n')
            brokenLine_ = true;
        if (reader >= 0) ::close(reader);
    }
    return true;
}

AuditRecord AuditTrail::Record(const std::string& head, const std::string& action) const {
    AuditRecord record;
    record.time = clock_();
    record.user = identity_.user;
    record.host = identity_.host;
    record.head = head;
    record.action = action;
    return record;
}

bool AuditTrail::Append(const AuditRecord& record, std::string* reason) {
    if (fd_ < 0) {
        if (reason) *reason = "the audit file is not open";
        return false;
    }
    std::string line = AuditJsonLine(record);
    if (brokenLine_) line.insert(0, 1, '\n');
    // The room for the whole line is taken first, without growing the file, so a full disk
    // refuses the line before any of it is written instead of leaving half a line. Where the
    // file system cannot reserve room the line is written as it is.
    struct stat info {};
    if (::fstat(fd_, &info) == 0 &&
        ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, info.st_size, static_cast<off_t>(line.size())) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        if (reason) *reason = Reason(errno);
        return false;
    }
    size_t written = 0;
    if (!WriteAll(fd_, line, written)) {
        const int error = errno;
        if (written > 0) brokenLine_ = true;
        if (reason) *reason = Reason(error);
        return false;
    }
    brokenLine_ = false;
    if (::fdatasync(fd_) != 0) {
        if (reason) *reason = "not synced to the disk: " + Reason(errno);
        return false;
    }
    return true;
}

bool AuditTrail::AppendAlarm(const AlarmEvent& event, std::string* reason) {
    return Append(AlarmAuditRecord(event, identity_), reason);
}

}  // namespace korva
