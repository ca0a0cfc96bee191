#pragma once
// The simulated head's behaviour without any I/O: one received line in, the reply lines out;
// and, as time passes, the lines the head sends on its own. The pty loop feeds it; tests drive
// it directly with made-up moments.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/headsim/HeadOptions.h"
#include "tools/headsim/HeadState.h"

namespace korva::headsim {

// A point in time as the head sees it: seconds since the head was switched on (monotonic), and
// the PC's local wall clock in civil seconds (see CivilTime.h).
struct Moment {
    double elapsed = 0;
    long long civil = 0;
};

class HeadSimulator {
public:
    HeadSimulator(const HeadOptions& options, const Moment& start);

    // One received line, without its carriage return. Returns the reply lines, also without.
    std::vector<std::string> OnLine(const std::string& line, const Moment& now);
    // Lines the head sends unasked by now (error reports, error outputs, time switch events,
    // clock lines). Call it often; each event is sent once.
    std::vector<std::string> Poll(const Moment& now);

    bool IsSilent(double elapsed) const;
    // A noisy head answers nothing and sends only Noise().
    bool IsNoisy(double elapsed) const;
    // The noise bytes due by now (never a carriage return, so never a line); empty unless noisy.
    std::string Noise(const Moment& now);
    // --garbage: the noise bytes due by now, sent between lines while the head answers as usual.
    std::string Garbage(const Moment& now);
    // --long-line: its length when one is due by now (once per occasion), else 0.
    long LongLineDue(const Moment& now);
    // --hangup-every: whether the line is pulled at this moment of the schedule.
    bool LineUnplugged(double elapsed) const;
    const HeadState& State() const { return state_; }
    long long HeadClock(const Moment& now) const { return now.civil + state_.clockOffset; }

private:
    std::vector<std::string> Answer(const std::string& command, const Moment& now);
    std::string Query(const std::string& word, const std::string& args, const Moment& now);
    std::string Write(const std::string& command, const std::string& word, const std::string& args,
                      const Moment& now);
    bool WindowEdge(const std::string& word, const std::string& args);
    void AdvanceHours(double elapsed);
    std::string FireTimer(int index);
    void FireDueTimers(long long headClock, std::vector<std::string>& out);
    void SetClock(long long headClock, const Moment& now);
    void Flood(double elapsed, std::vector<std::string>& out);
    void ErrStorm(double elapsed, std::vector<std::string>& out);
    char NoiseByte();
    void DriftReadings();

    HeadOptions options_;
    HeadState state_;
    double hoursUpdatedAt_ = 0;
    double nextErrorReportAt_ = 0;
    double nextClockLinesAt_ = 0;
    bool errorOutputSent_ = false;
    bool timerEventSent_ = false;
    long long lastTimerCheck_ = 0;
    long long floodLinesSent_ = 0;
    long long noiseBytesSent_ = 0;
    unsigned noiseState_ = 12345;
    double nextGarbageAt_ = 1.0;
    unsigned garbageClockState_ = 2463534242u;
    int longLinesSent_ = 0;
    int stormsSent_ = 0;
    std::uint64_t driftState_ = 0;
};

}  // namespace korva::headsim
