#pragma once
// The reply lines of the simulated head, built from its state. One function per layout so that
// each layout is written down exactly once (the --help text shows the same layouts).

#include <string>

#include "tools/headsim/HeadState.h"

namespace korva::headsim {

std::string StatusLine(const HeadState& state);
std::string HoursLine(const HeadState& state);
std::string LevelLine(const HeadState& state);
std::string VersionLine(const HeadOptions& options);
// word is "?BL" or "?WD".
std::string WindowLine(const std::string& word, const HeadWindow& window);
std::string GainLine(const HeadState& state);
// word is "?TIMR" or "/TIMR".
std::string TimerLine(const std::string& word, int index, const HeadTimer& timer);
std::string TimerEventLine(int index);
// The "?ERROR" answer; unasked copies go without the acknowledgement.
std::string ErrorLine(const FaultWords& faults, bool warning, bool acknowledged);
// An error output ("EO" line): the number of faults it names, then the fault words.
std::string ErrorOutputLine(const FaultWords& faults);
std::string DateLine(long long headCivilSeconds);
std::string TimeLine(long long headCivilSeconds);

// Faults with a meaning among the set bits of a fault word (bit 0x008 and bits above 0x200 have
// none).
int CountFaults(const FaultWords& faults);

}  // namespace korva::headsim
