#include "link/Numbers.h"

namespace korva {

DigitRun ReadLeadingDigits(const std::string& text, long start) {
    DigitRun run;
    constexpr std::uint64_t kHighest = std::numeric_limits<std::uint64_t>::max();
    for (auto i = static_cast<std::size_t>(start < 0 ? 0 : start); i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') break;
        ++run.digits;
        if (run.overflow) continue;  // the rest of the run is read, but the value stays clamped
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (run.value > (kHighest - digit) / 10) {
            run.value = kHighest;
            run.overflow = true;
        } else {
            run.value = run.value * 10 + digit;
        }
    }
    return run;
}

}  // namespace korva
