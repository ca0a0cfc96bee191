/*
 * Builds each reply line of the simulated head from its HeadState or HeadOptions, writing numeric
 * fields at fixed width through snprintf into small buffers. Power, current and heat-sink readings
 * are all derived from the mode, the level and the drift offsets, so they stay consistent with one
 * another. Fault words are written as one hex word per source behind its source code, and
 * CountFaults counts only bits that carry a meaning. None of these functions changes any state;
 * the caller decides when each line is sent.
 */
#include "tools/headsim/HeadReports.h"

#include <algorithm>
#include <cstdio>

#include "tools/headsim/CivilTime.h"

namespace korva::headsim {

namespace {

// A 32-byte buffer is enough for the short fields formatted here; snprintf truncates rather than
// overruns if a value is ever wider.
std::string Format(const char* format, double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

std::string Format(const char* format, int value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// Each word is masked to 16 bits and printed as four upper-case hex digits behind its source code,
// with one blank between sources; a word of 0x12 becomes "0012".
std::string FaultWordsText(const FaultWords& faults) {
    std::string text;
    for (int i = 0; i < kFaultSources; ++i) {
        char word[8];
        std::snprintf(word, sizeof word, "%04X", faults[i] & 0xFFFFu);
        if (i > 0) text += ' ';
        text += std::string(kFaultSourceCodes[i]) + word;
    }
    return text;
}

// RUN gives 5 W per level step, so level 100 reads 500 W; standby reads 50 W; every other mode
// reads 0 W before drift.
int PowerWatts(const HeadState& s) {
    int watts = 0;
    if (s.mode == "RN") watts = s.level * 5;
    if (s.mode == "SB") watts = 50;
    // A head that emits nothing reads 0 W however its readings wander.
    if (watts > 0) watts = std::clamp(watts + s.drift.power, 1, 999);
    return watts;
}

}  // namespace

std::string StatusLine(const HeadState& s) {
    int watts = PowerWatts(s);
    // The current rises linearly with power: 500 W gives 0.5 + 2.5 = 3.0 and 50 W gives 0.75,
    // while a dark head reads 0.0.
    double current = watts > 0 ? 0.5 + watts / 500.0 * 2.5 : 0.0;
    // Drift offsets are kept in tenths, so with 500 W and a heat-sink offset of 12 this reads 28.0
    // + 5.0 + 1.2 = 34.2.
    double heatSink = 28.0 + watts / 100.0 + s.drift.heatSink / 10.0;
    return "?STAT MD" + s.mode + " KY" + (s.keyOn ? "ON" : "OF") + " IL" +
           (s.interlockOn ? "ON" : "OF") + Format(" PW%03d", watts) +
           Format(" NT%04.1f", 25.0 + s.drift.nlo / 10.0) +
           Format(" DT%04.1f", 24.5 + s.drift.diode / 10.0) + Format(" DC%04.1f", current) +
           Format(" HT%04.1f", heatSink) + " ACK";
}

std::string HoursLine(const HeadState& s) {
    // The letters follow the order of the hour counters, so the loop relies on there being no more
    // than four counters; the cast drops any fractional part of a counter.
    const char letters[] = {'B', 'T', 'L', 'P'};
    std::string line = "?WORK";
    for (int i = 0; i < kHourCounters; ++i)
        line += std::string(" ") + letters[i] + std::to_string(static_cast<long long>(s.hours[i]));
    return line + " ACK";
}

std::string LevelLine(const HeadState& s) {
    return "?LEV L" + std::to_string(s.level) + (s.fixedBeam ? " F" : " M") + " ACK";
}

std::string VersionLine(const HeadOptions& o) {
    return "?VER LV" + o.laserVersion + " LHW" + o.hardwareCode + o.hardwareRevision + " ACK";
}

std::string WindowLine(const std::string& word, const HeadWindow& w) {
    return word + " L" + std::to_string(w.left) + " R" + std::to_string(w.right) + " U" +
           std::to_string(w.lower) + " O" + std::to_string(w.upper) + " ACK";
}

std::string GainLine(const HeadState& s) {
    return "?GAIN X" + std::to_string(s.gainX) + " Y" + std::to_string(s.gainY) + " ACK";
}

std::string TimerLine(const std::string& word, int index, const HeadTimer& t) {
    std::string line = word + " T" + std::to_string(index) + (t.active ? " AY" : " AN") + " X" +
                       t.state + " B" + t.beam + Format(" H%02d", t.hour) +
                       Format(" M%02d", t.minute) + Format(" S%02d", t.second);
    // Only dated timers carry the day, month and year fields.
    if (t.dated)
        line += Format(" D%02d", t.day) + Format(" N%02d", t.month) + Format(" Y%04d", t.year);
    return line + " ACK";
}

std::string TimerEventLine(int index) {
    return "!TIMR " + std::to_string(index) + " ";
}

std::string ErrorLine(const FaultWords& faults, bool warning, bool acknowledged) {
    std::string line = "?ERROR " + FaultWordsText(faults) + (warning ? " WY" : " WN");
    // "NE" appears only when no meaningful fault bit is set, so a word holding only 0x008 still
    // reads as no error.
    if (CountFaults(faults) == 0) line += " NE";
    if (acknowledged) line += " ACK";
    return line;
}

std::string ErrorOutputLine(const FaultWords& faults) {
    // A single 0x010 bit in one word gives "EO1" followed by all the fault words.
    return "EO" + std::to_string(CountFaults(faults)) + " " + FaultWordsText(faults);
}

std::string DateLine(long long headCivilSeconds) {
    CivilDateTime t = FromCivilSeconds(headCivilSeconds);
    return "DATE" + Format(" D%02d", t.day) + Format(" M%02d", t.month) + Format(" Y%04d", t.year) +
           " ACK";
}

std::string TimeLine(long long headCivilSeconds) {
    CivilDateTime t = FromCivilSeconds(headCivilSeconds);
    return "TIME" + Format(" H%02d", t.hour) + Format(" M%02d", t.minute) +
           Format(" S%02d", t.second) + " ACK";
}

int CountFaults(const FaultWords& faults) {
    // The loop visits the ten bits from 0x001 to 0x200; with the mask, a word of 0x0409 counts 1,
    // because 0x008 is masked and 0x400 lies beyond the loop.
    const unsigned kKnownBits = 0x3F7;  // 0x001..0x200 without 0x008
    int count = 0;
    for (unsigned word : faults)
        for (unsigned bit = 1; bit <= 0x200; bit <<= 1)
            if ((word & kKnownBits & bit) != 0) ++count;
    return count;
}

}  // namespace korva::headsim
