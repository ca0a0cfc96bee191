#pragma once
// The simulated serial line: the master side of a pseudo-terminal, whose slave the panel opens
// as if it were a serial port. The slave is set raw once so the panel sees our bytes unchanged.

#include <string>

namespace korva::headsim {

class PseudoTerminal {
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Creates the pair; false with the operating system's reason in `error`.
    bool Open(std::string& error);
    int MasterFd() const { return master_; }
    // Closes the master: the slave hangs up and its path goes away (a pulled adapter). Open()
    // makes a new pair afterwards.
    void Close();
    const std::string& SlavePath() const { return slavePath_; }
    // Drops what was written towards the other side and never read, so that a panel that
    // reopens the line does not read answers meant for its predecessor. What came from the other
    // side stays: when a hangup is noticed, a panel that reopened the line at once may already
    // have written its first command, and that must not be lost.
    void DropUnreadOutput();

private:
    int master_ = -1;
    std::string slavePath_;
};

// A symbolic link to the slave that stays at a stable path (--link). Removed by the destructor
// if it still points where we put it.
class StableLink {
public:
    StableLink() = default;
    ~StableLink();
    StableLink(const StableLink&) = delete;
    StableLink& operator=(const StableLink&) = delete;

    // Refuses to replace anything but a symbolic link whose target no longer exists.
    bool Create(const std::string& path, const std::string& target, std::string& error);
    void Remove();

private:
    std::string path_;
    std::string target_;
};

}  // namespace korva::headsim
