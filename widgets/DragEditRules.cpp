/*
 * Keeps the number field's rules as plain functions over std::string: reading and printing ints,
 * clamping, the typing filter and the vertical drag step.
 */
#include "widgets/DragEditRules.h"

#include <cstdio>

#include "link/Numbers.h"

namespace korva::dragedit {

int ReadInt(const std::string& text) {
    // A pasted run of digits clamps to int's range instead of overflowing.
    return SignedDecimalAs<int>(text);
}

std::string FormatInt(int value) {
    char text[16];
    // 16 bytes hold the longest 32-bit int, "-2147483648", which is 11 characters plus the
    // terminator.
    std::snprintf(text, sizeof text, "%i", value);
    return text;
}

int ClampTo(int value, int minimum, int maximum) {
    // The minimum is applied first, so crossed bounds give the maximum: ClampTo(5, 10, 0) is 0.
    if (value < minimum) value = minimum;
    if (value > maximum) value = maximum;
    return value;
}

std::string FilterText(const std::string& text, int maxDigits, int maximum) {
    if (text.empty()) return FormatInt(maximum);
    const bool signedText = text[0] == '-';
    // The limit counts positions, not digits: "-1234" with maxDigits 3 keeps "-123".
    const long long limit = static_cast<long long>(maxDigits) + (signedText ? 1 : 0);
    std::string filtered;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool wanted = (c >= '0' && c <= '9') || (c == '-' && i == 0);
        // A dropped character still uses up its position: "1a23" with maxDigits 3 keeps "12".
        if (wanted && static_cast<long long>(i) < limit) filtered += c;
    }
    return filtered;
}

std::optional<int> DragStep(int lastY, int y, const std::string& text, int minimum, int maximum) {
    // long long keeps value ± 4 from overflowing at int's ends.
    const long long value = ReadInt(text);
    if (static_cast<long long>(y) + 3 < lastY) {
        long long up = value + 4;
        if (up > maximum) up = maximum;
        return static_cast<int>(up);
    }
    // A move of exactly 3 pixels gives no step either way.
    if (lastY < static_cast<long long>(y) - 3) {
        long long down = value - 4;
        if (down < minimum) down = minimum;
        return static_cast<int>(down);
    }
    return std::nullopt;
}

}  // namespace korva::dragedit
