#pragma once
// The audit trail's file: every operator action and every alarm's change as one JSON line
// (AuditLine.h), appended and on the disk before the action goes on. The file is opened for
// appending only (O_APPEND) and never truncated or rewritten; each line is written whole or not
// at all, so a full disk costs the line that did not fit and no line before it.

#include <chrono>
#include <functional>
#include <string>

#include "alarms/AlarmEvent.h"
#include "audit/AuditRecord.h"

namespace korva {

// Who runs the panel, as every line names them.
struct AuditIdentity {
    std::string user;  // the login name
    std::string host;
    // The login name (getlogin, else the account of the real user id, else $USER) and the
    // host name of this process.
    static AuditIdentity OfThisProcess();
};

// `$XDG_STATE_HOME/korva/audit.jsonl`, or `~/.local/state/korva/audit.jsonl` when that is not
// set or not an absolute path.
std::string DefaultAuditPath();

class AuditTrail {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    explicit AuditTrail(AuditIdentity identity = AuditIdentity::OfThisProcess(),
                        Clock clock = std::chrono::system_clock::now);
    ~AuditTrail();
    AuditTrail(const AuditTrail&) = delete;
    AuditTrail& operator=(const AuditTrail&) = delete;

    // Opens `path` for appending, creating it (mode 0600) if it is not there; with
    // `makeFolders`, its missing folders too (mode 0700). False with the reason when it cannot.
    bool Open(const std::string& path, bool makeFolders, std::string* reason);
    bool IsOpen() const { return fd_ >= 0; }
    const std::string& Path() const { return path_; }

    // A record of `action` on `head` now, by this process's user on this host.
    AuditRecord Record(const std::string& head, const std::string& action) const;
    // Appends the record's line and returns once it is on the disk (fdatasync). False with the
    // reason when the line could not be written whole, or not synced; the file then holds no
    // part of it unless the system wrote part and failed after (then the next line starts on a
    // line of its own).
    bool Append(const AuditRecord& record, std::string* reason);
    // An alarm's change as its line (AlarmAudit.h), appended as Append does.
    bool AppendAlarm(const AlarmEvent& event, std::string* reason);
    const AuditIdentity& Identity() const { return identity_; }

private:
    AuditIdentity identity_;
    Clock clock_;
    std::string path_;
    int fd_ = -1;
    // A write stopped inside a line: the next one begins with a line break.
    bool brokenLine_ = false;
};

}  // namespace korva
