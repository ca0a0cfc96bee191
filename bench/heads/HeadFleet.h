#pragma once
// The simulated heads of a benchmark: korva-headsim processes, each on its own pseudo-terminal
// with a stable link and a traffic log in the run's directory, ended with the benchmark (also
// when it is killed). What a head received is read back from its log.
//
// The heads are started without QProcess: it watches each child through a descriptor in the
// event loop, and a loop that polls 32 more descriptors at every wake-up would charge the
// panel for the benchmark's own bookkeeping.

#include <sys/types.h>

#include <string>
#include <vector>

#include "head/HeadList.h"

namespace korva::bench {

class CHeadFleet {
public:
    struct Member {
        std::string name;
        std::string link;  // the stable link to the head's line
        std::string log;   // its traffic log
        std::vector<std::string> options;
        pid_t pid = -1;
    };

    CHeadFleet(std::string headsim, std::string dir);
    ~CHeadFleet();
    CHeadFleet(const CHeadFleet&) = delete;
    CHeadFleet& operator=(const CHeadFleet&) = delete;

    // Starts a head named `name` with `options` (its --link and --log are added). False, with a
    // message on stderr, when the program cannot be started.
    bool Start(const std::string& name, const std::vector<std::string>& options);
    // Waits until every head's link is there; false after `timeoutMs`.
    bool WaitForLinks(int timeoutMs) const;
    // Ends every head (SIGTERM, then SIGKILL for one that does not go).
    void StopAll();

    const std::vector<Member>& Members() const { return members_; }
    // The heads as the panel's command line would name them.
    std::vector<HeadEntry> Entries() const;

private:
    std::string headsim_;
    std::string dir_;
    std::vector<Member> members_;
};

// How a head's conversation ended, from its traffic log: whether it received "/REMOTE-" and,
// after that, "!CHK-" (with or without its checksum character).
struct Goodbye {
    bool remoteOff = false;
    bool checksumOff = false;
    bool Complete() const { return remoteOff && checksumOff; }
};
Goodbye ReadGoodbye(const std::string& logPath);

}  // namespace korva::bench
