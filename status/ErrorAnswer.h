#pragma once
// How an error answer ("?ERROR …") colours the ticker: a warning mark (a W followed by Y), a
// no-error mark ("NE"), or faults. Read here so the ticker only draws.

#include <string>

namespace korva {

enum class TickerBackground { Fault = 0, Warning = 1, NoError = 2 };

struct ErrorAnswerLook {
    bool warning;
    TickerBackground background;
};

// An answer without any "W" after "?ERROR" keeps the previous warning flag.
ErrorAnswerLook ReadErrorAnswerLook(const std::string& text, bool previousWarning);

}  // namespace korva
