#pragma once
// The one way the head's text becomes a number. Replies carry counters and codes as runs of
// decimal digits; a head that sends more digits than the value's type holds gets the type's
// largest value (and a flag saying so), never a wrapped one.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace korva {

struct DigitRun {
    std::uint64_t value = 0;  // the digits' value, or the largest 64-bit value when it overflowed
    std::size_t digits = 0;   // how many digits were read; 0 when the text has none there
    bool overflow = false;    // the digits stood for more than 64 bits hold
};

// The decimal digits at the start of `text` from `start` on (a negative start counts as 0).
// No sign and no blank is skipped: "-5", " 5" and "" have no leading digits and read as 0.
DigitRun ReadLeadingDigits(const std::string& text, long start = 0);

// The leading digits as a T, clamped to T's largest value. `overflow` (if given) is set when the
// digits did not fit into T.
template <typename T>
T LeadingDigitsAs(const std::string& text, long start = 0, bool* overflow = nullptr) {
    static_assert(std::numeric_limits<T>::is_integer, "an integer type");
    const DigitRun run = ReadLeadingDigits(text, start);
    const auto highest = static_cast<std::uint64_t>(std::numeric_limits<T>::max());
    const bool tooBig = run.overflow || run.value > highest;
    if (overflow != nullptr) *overflow = tooBig;
    return tooBig ? std::numeric_limits<T>::max() : static_cast<T>(run.value);
}

// A signed number as some replies and typed fields carry it: optional blanks (space, tab), an
// optional sign, then the leading digits; no digits give 0. Clamped to T's range, with
// `overflow` (if given) set when it did not fit.
template <typename T>
T SignedDecimalAs(const std::string& text, bool* overflow = nullptr) {
    static_assert(std::numeric_limits<T>::is_integer && std::numeric_limits<T>::is_signed,
                  "a signed integer type");
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    const DigitRun run = ReadLeadingDigits(text, static_cast<long>(i));
    const auto highest = static_cast<std::uint64_t>(std::numeric_limits<T>::max());
    // The lowest value's magnitude is one more than the highest's.
    const std::uint64_t limit = negative ? highest + 1 : highest;
    const bool tooBig = run.overflow || run.value > limit;
    if (overflow != nullptr) *overflow = tooBig;
    if (!negative) return tooBig ? std::numeric_limits<T>::max() : static_cast<T>(run.value);
    if (tooBig || run.value == limit) return std::numeric_limits<T>::min();
    return static_cast<T>(-static_cast<T>(run.value));
}

// A reading as the head writes its power, currents and temperatures ("25.0", "01.8", "100",
// "-3.5"): an optional minus, digits, and optionally a point followed by more digits, filling
// the whole text. Anything else (a blank, a second point, a letter, no digits, more digits than
// 64 bits hold) is no reading, which is not the same as a zero.
std::optional<double> ReadDecimalReading(const std::string& text);

}  // namespace korva
