#pragma once
// The head's main loop: reads the line, cuts it into commands at carriage returns, lets the
// simulator answer, and writes replies and unasked lines back. Survives the panel closing and
// reopening the line: while nobody holds the slave it keeps the master and waits.

#include <atomic>
#include <deque>
#include <string>
#include <vector>

#include "tools/headsim/HeadSimulator.h"
#include "tools/headsim/PseudoTerminal.h"
#include "tools/headsim/TrafficLog.h"

namespace korva::headsim {

// Received bytes to lines: a carriage return ends a line, empty lines are skipped, a line feed
// at the start of a line (a terminal's CR LF) is dropped, and a line longer than the limit is
// thrown away whole rather than growing without bound.
class LineAssembler {
public:
    static constexpr size_t kMaxLine = 4096;
    // Appends the bytes; returns true and one line per call while complete lines are waiting.
    void Feed(const char* bytes, size_t count);
    bool Take(std::string& line);

private:
    std::string partial_;
    bool discarding_ = false;
    std::string ready_;
    std::vector<std::string> lines_;
};

class HeadLoop {
public:
    // `link` (may be null) is the --link, removed and made again when the line is pulled and
    // comes back (--hangup-after, --return-after).
    HeadLoop(const HeadOptions& options, PseudoTerminal& line, TrafficLog& log,
             StableLink* link = nullptr);
    // Runs until `stop` becomes true.
    void Run(const std::atomic<bool>& stop);

private:
    Moment Now() const;
    void Send(const std::string& line);
    // With --line-rate: moves waiting lines to the output as the line's rate allows.
    void Pace(double elapsed);
    void Emit(const std::string& line);
    void WriteOut();
    void Hangup();
    // The line disappears (--hangup-after) and, if asked, comes back (--return-after).
    void Unplug(double elapsed);
    void Replug();
    // Lines still waiting in the output when the line goes: logged, as they never reach anyone.
    void DropOutput(const char* why);
    // --hangup-every: pulls and returns the line on the simulator's schedule.
    void FollowPullSchedule(double elapsed);
    // --garbage and --long-line: raw bytes put between the lines.
    void AddHostileBytes(const Moment& now);

    const HeadOptions& options_;
    PseudoTerminal& line_;
    TrafficLog& log_;
    HeadSimulator simulator_;
    LineAssembler assembler_;
    std::string output_;
    bool peerPresent_ = false;
    double startedAt_ = 0;
    StableLink* link_ = nullptr;
    bool unplugged_ = false;
    bool pulledOnce_ = false;
    double unpluggedAt_ = 0;
    bool noiseLogged_ = false;
    std::deque<std::string> paced_;
    double paceBudget_ = 0;
    double pacedAt_ = 0;
};

}  // namespace korva::headsim
