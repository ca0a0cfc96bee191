#pragma once
// Reads the settings of a "/TIMR" command into a time switch, strictly: the head stores only
// what it can run, and refuses the rest.

#include <string>

#include "tools/headsim/HeadState.h"

namespace korva::headsim {

// args: the command after "/TIMR", e.g. "T1 AY XRN50 BM H10 M16 S23 D01 N02 Y2008". Tokens T, A,
// X, B, H, M and S are required, D, N and Y all or none (none makes the switch daily). False,
// leaving `timer` untouched, when anything is missing, repeated, unknown or out of range.
bool ParseTimerSetting(const std::string& args, int& index, HeadTimer& timer);

}  // namespace korva::headsim
