/*
 * Opens a pseudo-terminal master, records the slave's path, and makes the master non-blocking and
 * close-on-exec. It then opens the slave briefly to set it raw at 9600 baud. Close releases the
 * master so the slave hangs up, after which Open can be called again. StableLink creates a
 * symbolic link to the slave under a temporary name and renames it into place. Remove deletes the
 * link only if it still points at the recorded target.
 */
#include "tools/headsim/PseudoTerminal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace korva::headsim {

namespace {

// Reads errno as it stands, so it must be called right after the failing call, before anything
// else can change errno.
std::string Reason(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

PseudoTerminal::~PseudoTerminal() {
    if (master_ >= 0) ::close(master_);
}

bool PseudoTerminal::Open(std::string& error) {
    // O_NOCTTY keeps the pseudo-terminal from becoming this process's controlling terminal.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) {
        error = Reason("posix_openpt");
        return false;
    }
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        error = Reason("grantpt/unlockpt");
        return false;
    }
    const char* name = ::ptsname(master_);
    if (name == nullptr) {
        error = Reason("ptsname");
        return false;
    }
    slavePath_ = name;
    // Non-blocking, so a read or write on the master with nothing ready returns at once instead of
    // waiting.
    int flags = ::fcntl(master_, F_GETFL);
    ::fcntl(master_, F_SETFL, flags | O_NONBLOCK);
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);

    // Raw on the slave: no echo, no CR/NL translation, 8 bits through. The settings belong to
    // the terminal, not to this descriptor, so they stay after we close it.
    int slave = ::open(name, O_RDWR | O_NOCTTY);
    // On this and the earlier failures the master stays open; the destructor or Close releases it.
    if (slave < 0) {
        error = Reason("open slave");
        return false;
    }
    termios tio{};
    bool ok = ::tcgetattr(slave, &tio) == 0;
    if (ok) {
        ::cfmakeraw(&tio);
        ::cfsetispeed(&tio, B9600);
        ::cfsetospeed(&tio, B9600);
        ok = ::tcsetattr(slave, TCSANOW, &tio) == 0;
    }
    // The slave descriptor is closed on success and failure alike; only the terminal settings
    // remain.
    if (!ok) error = Reason("raw mode on slave");
    ::close(slave);
    return ok;
}

void PseudoTerminal::Close() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
    slavePath_.clear();
}

void PseudoTerminal::DropUnreadOutput() {
    if (master_ >= 0) ::tcflush(master_, TCOFLUSH);
}

StableLink::~StableLink() {
    Remove();
}

bool StableLink::Create(const std::string& path, const std::string& target, std::string& error) {
    struct stat info {};
    // lstat looks at the link itself, while stat follows it. A missing path or a link whose target
    // is gone is replaced, and a link whose target still exists is refused.
    if (::lstat(path.c_str(), &info) == 0) {
        if (!S_ISLNK(info.st_mode)) {
            error = path + " exists and is not a symbolic link; not replacing it";
            return false;
        }
        struct stat pointed {};
        if (::stat(path.c_str(), &pointed) == 0) {
            error = path + " points at an existing file (another head running?); not replacing it";
            return false;
        }
    }
    // Made aside and renamed into place, so nobody sees the path missing or half-made.
    std::string temporary = path + ".tmp" + std::to_string(::getpid());
    ::unlink(temporary.c_str());
    if (::symlink(target.c_str(), temporary.c_str()) != 0) {
        error = Reason(("symlink " + temporary).c_str());
        return false;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        error = Reason(("rename to " + path).c_str());
        ::unlink(temporary.c_str());
        return false;
    }
    // Recorded only after success, so Remove does nothing for a link that was never made.
    path_ = path;
    target_ = target;
    return true;
}

void StableLink::Remove() {
    if (path_.empty()) return;
    std::vector<char> buffer(4096);
    // readlink does not terminate the text, so exactly n bytes are compared. A target of 4095
    // bytes or more is cut short and never matches, and the link is then left in place.
    ssize_t n = ::readlink(path_.c_str(), buffer.data(), buffer.size() - 1);
    if (n >= 0 && std::string(buffer.data(), static_cast<size_t>(n)) == target_)
        ::unlink(path_.c_str());
    // Cleared so that the destructor after an explicit Remove does nothing.
    path_.clear();
}

}  // namespace korva::headsim
