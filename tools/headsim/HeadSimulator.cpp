/*
 * Simulates the head's side of the line protocol. OnLine turns one received line into reply lines,
 * and Poll, called repeatedly with the current moment, returns unasked lines such as timer events,
 * error outputs, periodic error and clock lines, floods and ERR storms. Both first advance the
 * hour counters, and both drop their output while the head is silent or noisy. Answer handles the
 * checksum and remote words itself and passes other commands to Query or Write, where an empty
 * result becomes "<command> ERR". Noise, Garbage and LongLineDue produce hostile output on their
 * own schedules, keeping counters so that occasions missed between calls are not replayed.
 */
#include "tools/headsim/HeadSimulator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "tools/headsim/Checksum.h"
#include "tools/headsim/CivilTime.h"
#include "tools/headsim/HeadReports.h"
#include "tools/headsim/TimerSetting.h"

namespace korva::headsim {

namespace {

// Only spaces count as blanks, so tabs are kept; an all-blank text yields an empty string.
std::string TrimBlanks(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// The whole argument as one signed decimal number within [low, high]; blanks around it are
// allowed because the panel pads some values ("!GAINX  25").
bool ReadArgument(const std::string& args, long low, long high, int& out) {
    std::string text = TrimBlanks(args);
    if (text.empty()) return false;
    size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    // A bare sign fails, and allowing at most six digits keeps strtol far from overflow; leading
    // zeros pass, so "007" reads 7.
    if (i == text.size() || text.size() - i > 6) return false;
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return false;
    long value = std::strtol(text.c_str(), nullptr, 10);
    if (value < low || value > high) return false;
    out = static_cast<int>(value);
    return true;
}

// Three blank-separated whole numbers ("/DATE 08 09 2003", the year may be blank-padded).
bool ReadTriple(const std::string& args, int& a, int& b, int& c) {
    std::istringstream in(args);
    std::string x, y, z, rest;
    // Exactly three tokens are required and a fourth fails; each may be 0..9999, and the caller
    // checks the real ranges. "08 09 2003" gives a=8, b=9, c=2003.
    if (!(in >> x >> y >> z) || (in >> rest)) return false;
    return ReadArgument(x, 0, 9999, a) && ReadArgument(y, 0, 9999, b) &&
           ReadArgument(z, 0, 9999, c);
}

// The k-th (from 1) made-up entry of the error history: one fault, cycling through the sources
// and then through the faults.
std::string HistoryLine(int k) {
    // Entry k=1 sets bit 0x001 in the first word, k=6 sets 0x002 in the first word again, and the
    // pattern repeats after 45 entries (5 sources times 9 bits).
    static const unsigned kBits[] = {0x001, 0x002, 0x004, 0x010, 0x020, 0x040, 0x080, 0x100, 0x200};
    FaultWords words{};
    const int i = k - 1;
    words[static_cast<size_t>(i % kFaultSources)] = kBits[(i / kFaultSources) % 9];
    const std::string output = ErrorOutputLine(words);
    // The running number replaces the count of faults in the line.
    return "EO" + std::to_string(k) + output.substr(output.find(' '));
}

// A status report claiming RUN at full power; the heat sink value counts through 20.0 .. 99.9.
std::string FloodLine(long long k) {
    // k=0 gives 20.0, k=799 gives 99.9 and k=800 wraps back to 20.0.
    const int tenths = 200 + static_cast<int>(k % 800);
    char heatSink[8];
    std::snprintf(heatSink, sizeof heatSink, "%02d.%d", tenths / 10, tenths % 10);
    return std::string("?STAT MDRN KYON ILON PW500 NT25.0 DT24.5 DC03.0 HT") + heatSink + " ACK";
}

bool IsChecksumOrRemoteWord(const std::string& word) {
    return word == "?CHK" || word == "!CHK+" || word == "!CHK-" || word == "/REMOTE+" ||
           word == "/REMOTE-";
}

}  // namespace

// A Required policy starts the head in checksum mode. Faults present at start become the first
// history entry, and stored timer settings that fail to parse are skipped without a message.
HeadSimulator::HeadSimulator(const HeadOptions& options, const Moment& start) : options_(options) {
    state_.checksumMode = options.checksums == ChecksumPolicy::Required;
    state_.mode = options.startMode;
    state_.keyOn = options.keyOn;
    state_.interlockOn = options.interlockOn;
    state_.faults = options.faults;
    state_.gainX = state_.gainXStored = options.gainX;
    state_.gainY = state_.gainYStored = options.gainY;
    if (CountFaults(state_.faults) > 0) state_.errorHistory.push_back(state_.faults);
    state_.timers[0].active = true;  // the start-up setting always applies
    for (const std::string& setting : options.timerSettings) {
        int index = 0;
        HeadTimer timer;
        if (ParseTimerSetting(setting, index, timer)) state_.timers[index] = timer;
    }
    driftState_ = options.driftSeed;
    hoursUpdatedAt_ = start.elapsed;
    nextErrorReportAt_ = start.elapsed + options.errorPeriod;
    // This deadline is computed even when clock lines are off (-1); Poll checks clockLinesEvery
    // itself before using it.
    nextClockLinesAt_ = start.elapsed + options.clockLinesEvery;
    lastTimerCheck_ = HeadClock(start);
}

// With silentAfter 10, silentFor 5 and silentEvery 30, the head is silent at 12 (2 s in), speaks
// at 20 (10 s in) and is silent again at 42 (32 mod 30 = 2).
bool HeadSimulator::IsSilent(double elapsed) const {
    if (options_.silent) return true;
    if (options_.silentAfter < 0 || elapsed < options_.silentAfter) return false;
    if (options_.silentFor < 0) return true;
    double into = elapsed - options_.silentAfter;
    if (options_.silentEvery > 0) into = std::fmod(into, options_.silentEvery);
    return into < options_.silentFor;
}

bool HeadSimulator::IsNoisy(double elapsed) const {
    return options_.noiseAfter >= 0 && elapsed >= options_.noiseAfter;
}

std::string HeadSimulator::Noise(const Moment& now) {
    constexpr double kBytesPerSecond = 200;
    if (!IsNoisy(now.elapsed)) return {};
    // Counts the bytes owed since noise began; at most 4096 are produced per call, and the rest
    // follow on later calls because noiseBytesSent_ keeps catching up.
    const auto due = static_cast<long long>((now.elapsed - options_.noiseAfter) * kBytesPerSecond);
    std::string bytes;
    for (; noiseBytesSent_ < due && bytes.size() < 4096; ++noiseBytesSent_) bytes += NoiseByte();
    return bytes;
}

char HeadSimulator::NoiseByte() {
    noiseState_ = noiseState_ * 1103515245u + 12345u;
    auto byte = static_cast<char>((noiseState_ >> 16) & 0xFF);
    // A linear congruential step takes bits 16..23 as the byte; a carriage return is replaced so
    // that noise never ends a line.
    return byte == '\r' ? '#' : byte;
}

void HeadSimulator::DriftReadings() {
    // splitmix64: the same numbers from the same seed on every machine and library, which the
    // standard's distributions do not promise.
    auto next = [this] {
        std::uint64_t z = (driftState_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    };
    // A step of -2 .. +2, turned back at the edge of the range so the walk stays near home.
    auto walk = [&](int& offset, int limit) {
        offset += static_cast<int>(next() % 5) - 2;
        // Steps past the limit are reflected back: with limit 15, an offset of 14 plus a step of 2
        // becomes 16 and is turned back to 14.
        if (offset > limit) offset = 2 * limit - offset;
        if (offset < -limit) offset = -2 * limit - offset;
    };
    walk(state_.drift.nlo, 15);
    walk(state_.drift.diode, 20);
    walk(state_.drift.heatSink, 40);
    walk(state_.drift.power, 10);
}

std::string HeadSimulator::Garbage(const Moment& now) {
    if (options_.garbagePerSecond <= 0 || now.elapsed < nextGarbageAt_) return {};
    // Bursts, as a disturbed line would carry them, rather than a byte before every line: most
    // answers still arrive clean. One a second on average, but never on a beat: a panel that
    // asks again a second after a garbled answer would otherwise meet the next burst each time.
    std::string bytes;
    // The burst size is garbagePerSecond capped at 4096 with any fraction dropped, so a rate below
    // 1 schedules bursts that carry no bytes.
    const auto burst = static_cast<size_t>(std::min(options_.garbagePerSecond, 4096.0));
    for (size_t i = 0; i < burst; ++i) bytes += NoiseByte();
    // The timing has its own generator, so the burst schedule does not depend on how many noise
    // bytes were drawn elsewhere.
    garbageClockState_ = garbageClockState_ * 1664525u + 1013904223u;
    const double jitter = static_cast<double>(garbageClockState_ >> 8) / double(1u << 24);
    // Occasions missed while nobody listened are not made up.
    nextGarbageAt_ = std::max(nextGarbageAt_, now.elapsed - 1.0) + 0.5 + jitter;
    return bytes;
}

// Returns the size of the long line to send now, or 0 for none. With longLineAfter 60 and
// longLineEvery 30, at 125 s due is 1 + 2 = 3 lines.
long HeadSimulator::LongLineDue(const Moment& now) {
    if (options_.longLineBytes <= 0 || now.elapsed < options_.longLineAfter) return 0;
    int due = 1;
    if (options_.longLineEvery > 0)
        due += static_cast<int>((now.elapsed - options_.longLineAfter) / options_.longLineEvery);
    if (longLinesSent_ >= due) return 0;
    // Occasions missed while nobody listened are not made up: one line now.
    longLinesSent_ = due;
    return options_.longLineBytes;
}

// The first pull is at hangupAfter, or at hangupEvery if that is unset, then one every hangupEvery
// seconds; the line stays out for returnAfter seconds of each cycle. With after 10, every 60 and
// return 5, the line is out at 72 s (2 s in) and back at 80 s.
bool HeadSimulator::LineUnplugged(double elapsed) const {
    if (options_.hangupEvery <= 0) return false;
    const double first = options_.hangupAfter >= 0 ? options_.hangupAfter : options_.hangupEvery;
    if (elapsed < first) return false;
    const double sincePull = std::fmod(elapsed - first, options_.hangupEvery);
    return sincePull < options_.returnAfter;
}

void HeadSimulator::ErrStorm(double elapsed, std::vector<std::string>& out) {
    if (options_.errStormLines <= 0) return;
    // Storms fall on whole multiples of errStormEvery, so the first comes after one period;
    // several missed storms collapse into one.
    const auto due = static_cast<int>(elapsed / options_.errStormEvery);
    if (stormsSent_ >= due) return;
    stormsSent_ = due;
    for (int k = 1; k <= options_.errStormLines; ++k)
        out.push_back("ERR STORM " + std::to_string(k));
}

void HeadSimulator::Flood(double elapsed, std::vector<std::string>& out) {
    if (options_.floodPerSecond <= 0 || elapsed < options_.floodAfter) return;
    double until = elapsed;
    if (options_.floodFor >= 0) until = std::min(until, options_.floodAfter + options_.floodFor);
    // The first line at the start of the flood, then one every 1/N seconds.
    const auto due =
        static_cast<long long>((until - options_.floodAfter) * options_.floodPerSecond) + 1;
    while (floodLinesSent_ < due && out.size() < 1000) out.push_back(FloodLine(floodLinesSent_++));
}

std::vector<std::string> HeadSimulator::OnLine(const std::string& line, const Moment& now) {
    // Hours advance even when the line goes unanswered.
    AdvanceHours(now.elapsed);
    if (line.empty() || IsSilent(now.elapsed) || IsNoisy(now.elapsed)) return {};
    std::string command = line;
    // In checksum mode, a line that fails the check is answered with "ERR " followed by the raw
    // line, checksum included.
    if (state_.checksumMode && !SplitChecked(line, command)) return {"ERR " + line};
    command = TrimBlanks(command);
    if (command.empty()) return {};
    // Refusing everything happens only after the checksum handling, so checked lines that fail
    // still get the "ERR " form.
    if (options_.refuseAll) return {command + " ERR"};
    return Answer(command, now);
}

std::vector<std::string> HeadSimulator::Answer(const std::string& command, const Moment& now) {
    size_t blank = command.find(' ');
    std::string word = command.substr(0, blank);
    std::string args = blank == std::string::npos ? std::string() : command.substr(blank + 1);
    const std::string refused = command + " ERR";
    const std::string done = command + " ACK";

    // Checksum and remote words are handled before the remote check, so they work even when remote
    // control is required and not granted.
    if (word == "?CHK") {
        if (state_.checksumMode) return {"?CHK+ ACK"};
        return {options_.checksums == ChecksumPolicy::Refused ? "?CHK- ERR" : "?CHK- ACK"};
    }
    if (word == "!CHK+") {
        if (options_.checksums == ChecksumPolicy::Refused) return {refused};
        state_.checksumMode = true;
        return {done};
    }
    if (word == "!CHK-") {
        state_.checksumMode = false;
        return {done};
    }
    if (word == "/REMOTE+" || word == "/REMOTE-") {
        state_.remote = word == "/REMOTE+";
        return {done};
    }
    if (options_.requireRemote && !state_.remote && !IsChecksumOrRemoteWord(word)) return {refused};

    // Only "/EO D" is accepted. The answer is the ACK line, then the made-up history, then the
    // recorded history in the order it was recorded.
    if (word == "/EO") {
        if (TrimBlanks(args) != "D") return {refused};
        std::vector<std::string> lines{done};
        for (int k = 1; k <= options_.historyLines; ++k) lines.push_back(HistoryLine(k));
        for (const FaultWords& entry : state_.errorHistory) lines.push_back(ErrorOutputLine(entry));
        return lines;
    }
    // Words starting with '?' and the bare DATE and TIME are queries, and everything else is a
    // write; OnLine has already ruled out an empty command, so word[0] exists.
    std::string reply = word[0] == '?' || word == "DATE" || word == "TIME"
                            ? Query(word, args, now)
                            : Write(command, word, args, now);
    return {reply.empty() ? refused : reply};
}

std::string HeadSimulator::Query(const std::string& word, const std::string& args,
                                 const Moment& now) {
    if (word == "?VER") return VersionLine(options_);
    // ?VER is answered even with arguments, while every other query except ?TIMR is refused if it
    // has any.
    if (!TrimBlanks(args).empty() && word != "?TIMR") return std::string();
    if (word == "?STAT") {
        // This error reply carries no ACK, and drift steps only on real status answers, so each
        // ?STAT moves the readings once.
        if (options_.statError) return "?STAT ERROR";
        if (options_.drift) DriftReadings();
        return StatusLine(state_);
    }
    if (word == "?WORK") return HoursLine(state_);
    if (word == "?LEV") return LevelLine(state_);
    if (word == "?BL") return WindowLine("?BL", state_.beamStop);
    if (word == "?WD") return WindowLine("?WD", state_.scanFail);
    if (word == "?GAIN") return GainLine(state_);
    if (word == "?ERROR") return ErrorLine(state_.faults, options_.warning, true);
    if (word == "DATE" || word == "?DATE") return DateLine(HeadClock(now));
    if (word == "TIME" || word == "?TIME") return TimeLine(HeadClock(now));
    if (word == "?TIMR") {
        std::string which = TrimBlanks(args);
        int index = 0;
        // The argument must be "T" followed by a single digit from 0 to 6, as in "?TIMR T3".
        if (which.size() != 2 || which[0] != 'T' || !ReadArgument(which.substr(1), 0, 6, index))
            return std::string();
        return TimerLine("?TIMR", index, state_.timers[index]);
    }
    return std::string();
}

std::string HeadSimulator::Write(const std::string& command, const std::string& word,
                                 const std::string& args, const Moment& now) {
    const std::string done = command + " ACK";
    const bool noArgs = TrimBlanks(args).empty();
    if (word == "!OFF" || word == "!SLEEP" || word == "!STBY") {
        if (!noArgs) return std::string();
        state_.mode = word == "!OFF" ? "OF" : word == "!SLEEP" ? "SL" : "SB";
        return done;
    }
    if (word == "!RUN" || word == "!LEV") {
        int level = 0;
        if (!ReadArgument(args, 0, 100, level)) return std::string();
        // Heads up to 4.1 change the level only together with RUN; they do not know "!LEV".
        if (word == "!LEV" && std::strtod(options_.laserVersion.c_str(), nullptr) <= 4.1)
            return std::string();
        state_.level = level;
        if (word == "!RUN") state_.mode = "RN";
        return done;
    }
    if (word == "!MODUL" || word == "!FIXED") {
        if (!noArgs) return std::string();
        state_.fixedBeam = word == "!FIXED";
        // A steady beam starts dark: the operator raises the level deliberately.
        if (state_.fixedBeam) state_.level = 0;
        return done;
    }
    if (word == "!BLS" || word == "!WDS" || word == "!GAINS") {
        if (!noArgs) return std::string();
        if (word == "!BLS") state_.beamStopStored = state_.beamStop;
        if (word == "!WDS") state_.scanFailStored = state_.scanFail;
        if (word == "!GAINS") {
            state_.gainXStored = state_.gainX;
            state_.gainYStored = state_.gainY;
        }
        return done;
    }
    // WindowEdge returns false for unknown words and for bad values alike, and either way the
    // command falls through to a refusal.
    if (WindowEdge(word, args)) return done;
    if (word == "!GAINX" || word == "!GAINY") {
        int gain = 0;
        if (!ReadArgument(args, -255, 255, gain)) return std::string();
        (word == "!GAINX" ? state_.gainX : state_.gainY) = gain;
        return done;
    }
    if (word == "/TIMR") {
        int index = 0;
        HeadTimer timer;
        if (!ParseTimerSetting(args, index, timer)) return std::string();
        state_.timers[index] = timer;
        // The answer echoes the stored setting in the timer layout rather than as an ACK.
        return TimerLine("/TIMR", index, timer);
    }
    if (word == "/DATE" || word == "/TIME") {
        int a = 0, b = 0, c = 0;
        if (!ReadTriple(args, a, b, c)) return std::string();
        // Only the fields named by the command change, so "/TIME 12 00 00" keeps the current date;
        // IsValidDate gets year, month, day from the day-month-year arguments.
        CivilDateTime clock = FromCivilSeconds(HeadClock(now));
        if (word == "/DATE") {
            if (!IsValidDate(c, b, a)) return std::string();
            clock.day = a;
            clock.month = b;
            clock.year = c;
        } else {
            if (a > 23 || b > 59 || c > 59) return std::string();
            clock.hour = a;
            clock.minute = b;
            clock.second = c;
        }
        SetClock(ToCivilSeconds(clock), now);
        return done;
    }
    return std::string();
}

bool HeadSimulator::WindowEdge(const std::string& word, const std::string& args) {
    // Accepts a four-character word, "!BL" or "!WD" plus an edge letter, where O is the upper edge
    // and U the lower, so "!WDO 200" sets the scan-fail window's upper edge; a bad value leaves
    // the edge unchanged.
    if (word.size() != 4 || (word.compare(0, 3, "!BL") != 0 && word.compare(0, 3, "!WD") != 0))
        return false;
    HeadWindow& window = word[1] == 'B' ? state_.beamStop : state_.scanFail;
    int* edge = nullptr;
    switch (word[3]) {
        case 'L':
            edge = &window.left;
            break;
        case 'R':
            edge = &window.right;
            break;
        case 'O':
            edge = &window.upper;
            break;
        case 'U':
            edge = &window.lower;
            break;
        default:
            return false;
    }
    return ReadArgument(args, 0, 255, *edge);
}

// The counters grow by elapsed seconds: general hours always, standby hours in SL or SB, laser
// hours in SB or RN, and power hours only in RN. A clock that runs backwards adds nothing.
void HeadSimulator::AdvanceHours(double elapsed) {
    double dt = elapsed - hoursUpdatedAt_;
    if (dt <= 0) return;
    hoursUpdatedAt_ = elapsed;
    const std::string& m = state_.mode;
    state_.hours[kGeneralHours] += dt;
    if (m == "SL" || m == "SB") state_.hours[kStandbyHours] += dt;
    if (m == "SB" || m == "RN") state_.hours[kLaserHours] += dt;
    if (m == "RN") state_.hours[kPowerHours] += dt;
}

std::string HeadSimulator::FireTimer(int index) {
    const HeadTimer& t = state_.timers[index];
    // "OF" and "SL" set the mode directly, and "RN" followed by digits runs at that level ("RN080"
    // gives level 80); any other state leaves the mode alone, but the beam setting is always
    // applied.
    if (t.state == "OF" || t.state == "SL") {
        state_.mode = t.state;
    } else if (t.state.compare(0, 2, "RN") == 0) {
        state_.mode = "RN";
        state_.level = std::atoi(t.state.c_str() + 2);
    }
    state_.fixedBeam = t.beam == "F";
    return TimerEventLine(index);
}

void HeadSimulator::FireDueTimers(long long now, std::vector<std::string>& out) {
    long long last = lastTimerCheck_;
    lastTimerCheck_ = now;
    // A jump of the clock (set by the operator, or the PC's clock) fires nothing.
    if (now <= last || now - last > 60) return;
    // Floors to midnight even for negative clocks: for now = -10, the remainder is 86390 and
    // dayStart is -86400.
    long long dayStart = now - (now % 86400 + 86400) % 86400;
    // Timer 0 is the start-up setting and never fires. Checking yesterday's time as well catches a
    // crossing of midnight: a timer at 23:59:55 still fires when the check runs from 23:59:50 to
    // 00:00:10. Dated timers fire only on their own day, and each timer fires at most once per
    // call.
    for (int i = 1; i < 7; ++i) {
        const HeadTimer& t = state_.timers[i];
        if (!t.active) continue;
        long long timeOfDay = t.hour * 3600LL + t.minute * 60LL + t.second;
        long long candidates[2] = {dayStart + timeOfDay, dayStart - 86400 + timeOfDay};
        if (t.dated) {
            candidates[0] = DaysFromCivil(t.year, t.month, t.day) * 86400 + timeOfDay;
            candidates[1] = candidates[0];
        }
        for (long long when : candidates) {
            if (last < when && when <= now) {
                out.push_back(FireTimer(i));
                break;
            }
        }
    }
}

// Moving the last check to the new clock makes the jump itself fire nothing.
void HeadSimulator::SetClock(long long headClock, const Moment& now) {
    state_.clockOffset = headClock - now.civil;
    lastTimerCheck_ = headClock;
}

// Deadlines are rescheduled from now, not from the missed deadline, so a late poll produces no
// backlog. One-shot flags and counters advance even while output is cleared, so suppressed events
// are not sent later.
std::vector<std::string> HeadSimulator::Poll(const Moment& now) {
    AdvanceHours(now.elapsed);
    std::vector<std::string> out;
    FireDueTimers(HeadClock(now), out);
    if (options_.timerEventAfter >= 0 && !timerEventSent_ &&
        now.elapsed >= options_.timerEventAfter) {
        timerEventSent_ = true;
        out.push_back(FireTimer(options_.timerEventNumber));
    }
    if (options_.errorOutputAfter >= 0 && !errorOutputSent_ &&
        now.elapsed >= options_.errorOutputAfter) {
        errorOutputSent_ = true;
        state_.errorHistory.push_back(state_.faults);
        out.push_back(ErrorOutputLine(state_.faults));
    }
    if (options_.unaskedErrors && now.elapsed >= nextErrorReportAt_) {
        nextErrorReportAt_ = now.elapsed + options_.errorPeriod;
        out.push_back(ErrorLine(state_.faults, options_.warning, false));
    }
    if (options_.clockLinesEvery > 0 && now.elapsed >= nextClockLinesAt_) {
        nextClockLinesAt_ = now.elapsed + options_.clockLinesEvery;
        out.push_back(DateLine(HeadClock(now)));
        out.push_back(TimeLine(HeadClock(now)));
    }
    Flood(now.elapsed, out);
    ErrStorm(now.elapsed, out);
    // A silent head goes on living; only nothing reaches the line. A noisy one sends noise.
    if (IsSilent(now.elapsed) || IsNoisy(now.elapsed)) out.clear();
    return out;
}

}  // namespace korva::headsim
