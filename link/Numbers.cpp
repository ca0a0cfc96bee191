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

std::optional<double> ReadDecimalReading(const std::string& text) {
    const long sign = !text.empty() && text[0] == '-' ? 1 : 0;
    const DigitRun whole = ReadLeadingDigits(text, sign);
    if (whole.digits == 0 || whole.overflow) return std::nullopt;
    std::size_t end = static_cast<std::size_t>(sign) + whole.digits;
    DigitRun fraction;
    if (end < text.size() && text[end] == '.') {
        fraction = ReadLeadingDigits(text, static_cast<long>(end + 1));
        if (fraction.digits == 0 || fraction.overflow) return std::nullopt;
        end += 1 + fraction.digits;
    }
    if (end != text.size()) return std::nullopt;
    // Whole and fraction as one integer over a power of ten, so that a reading such as "01.8"
    // is rounded once, to the double nearest 1.8, while the digits fit a double exactly.
    double scale = 1;
    for (std::size_t i = 0; i < fraction.digits; ++i) scale *= 10;
    constexpr double kExact = 9007199254740992.0;  // 2^53
    const double digits = static_cast<double>(whole.value) * scale;
    const double value =
        digits < kExact && digits + static_cast<double>(fraction.value) < kExact
            ? (digits + static_cast<double>(fraction.value)) / scale
            : static_cast<double>(whole.value) + static_cast<double>(fraction.value) / scale;
    return sign ? -value : value;
}

}  // namespace korva
