#pragma once
// What the simulated head is told on its command line: its identity, how it treats checksums,
// and which faults to inject. Parsed without any library so the head stays plain C++.

#include <array>
#include <string>
#include <vector>

namespace korva::headsim {

enum class ChecksumPolicy {
    Negotiable,  // "?CHK" -> "?CHK- ACK"; the panel may switch checksums on with "!CHK+"
    Refused,     // "?CHK" -> "?CHK- ERR"; the line stays unchecked
    Required,    // the head starts in checksum mode and refuses unchecked lines with "ERR"
};

// Fault sources in the order the head reports them.
constexpr int kFaultSources = 5;
extern const char* const kFaultSourceCodes[kFaultSources];  // "DI", "TE", "NL", "HS", "RT"

struct HeadOptions {
    ChecksumPolicy checksums = ChecksumPolicy::Negotiable;
    std::string laserVersion = "4.2";
    std::string hardwareCode = "100";
    std::string hardwareRevision = "0503";
    std::string startMode = "OF";
    bool keyOn = true;
    bool interlockOn = true;
    bool requireRemote = false;
    bool statError = false;

    std::string linkPath;
    std::string logPath;
    bool crlf = false;

    bool silent = false;
    double silentAfter = -1;  // seconds; -1: not set
    double silentFor = -1;    // seconds; -1: for ever
    double silentEvery = -1;  // seconds between the starts of two silences; -1: only one
    bool refuseAll = false;
    std::array<unsigned, kFaultSources> faults{};
    bool warning = false;
    bool unaskedErrors = false;
    double errorPeriod = 5;
    double errorOutputAfter = -1;
    double timerEventAfter = -1;
    int timerEventNumber = 1;
    // Time switches stored before the panel connects, each as a "/TIMR" command's arguments.
    std::vector<std::string> timerSettings;
    double clockLinesEvery = -1;

    // A head that misbehaves on purpose.
    double floodPerSecond = 0;  // unasked status lines a second; 0: no flood
    double floodAfter = 0;      // seconds after start the flood begins
    double floodFor = -1;       // seconds the flood lasts; -1: for ever
    double noiseAfter = -1;     // seconds after start the head only sends noise; -1: never
    double hangupAfter = -1;    // seconds after start the line and its link disappear
    double returnAfter = -1;    // seconds after the hangup they come back; -1: never
    int historyLines = 0;       // made-up error outputs in the "/EO D" answer
    double lineRate = 0;        // bytes a second the head's output is paced to; 0: unpaced
    // Hostile traffic mixed with normal answers (the head keeps answering throughout).
    double garbagePerSecond = 0;  // bytes a second between lines, never a carriage return
    long longLineBytes = 0;       // size of a line far beyond any limit; 0: none
    double longLineAfter = 60;    // seconds after start of the first long line
    double longLineEvery = -1;    // seconds between long lines; -1: only one
    int errStormLines = 0;        // "ERR" lines in each storm; 0: no storms
    double errStormEvery = 30;    // seconds between storms (the first after that long, too)
    double hangupEvery = -1;      // seconds between pulls of the line; -1: --hangup-after only
    // --drift: the readings wander, a seeded random walk step with every status answer.
    bool drift = false;
    unsigned long driftSeed = 0;
    // Projection gains at start, device units (-255 .. 255); negative mirrors the axis.
    int gainX = 255;
    int gainY = 255;

    bool help = false;
};

// Reads the arguments (without the program name). False with a message on the first bad one.
bool ParseHeadOptions(const std::vector<std::string>& args, HeadOptions& options,
                      std::string& error);

// The --help text: every option and every reply layout, with an example line each.
std::string HeadHelpText();

}  // namespace korva::headsim
