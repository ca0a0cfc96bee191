/*
 * Derives the ticker's warning flag and background from the marks after "?ERROR".
 */
#include "status/ErrorAnswer.h"

#include <cctype>

#include "link/SafeMid.h"

namespace korva {

ErrorAnswerLook ReadErrorAnswerLook(const std::string& text, bool previousWarning) {
    bool warning = previousWarning;
    const long start = Find(text, "?ERROR");
    if (start >= 0) {
        const long mark = Find(text, "W", start);
        if (mark >= 0) {
            std::string pair = SafeMid(text, mark, 2);
            for (char& c : pair) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // Only a W directly followed by Y, in either case, sets the warning; "WN" clears it.
            warning = pair == "wy";
        }
    }
    TickerBackground background = warning ? TickerBackground::Warning : TickerBackground::Fault;
    // "NE" after "?ERROR" overrides both the warning and the fault background.
    if (start >= 0 && Find(text, "NE", start) >= 0) background = TickerBackground::NoError;
    return {warning, background};
}

}  // namespace korva
