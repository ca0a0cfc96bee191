/*
 * Implements the bounded text helpers: every index is clipped into the string before std::string
 * is called, so no call can throw out_of_range.
 */
#include "link/SafeMid.h"

#include <limits>

#include "link/Numbers.h"

namespace korva {

std::string SafeMid(const std::string& text, long start, long count) {
    if (count < 0) return {};
    if (start < 0) start = 0;
    const auto size = static_cast<long>(text.size());
    if (start >= size) return {};
    // Example: text "ABCDE", start 3, count 10 gives available 2 and the result "DE".
    const long available = size - start;
    return text.substr(static_cast<size_t>(start),
                       static_cast<size_t>(count < available ? count : available));
}

std::string SafeMid(const std::string& text, long start) {
    return SafeMid(text, start, std::numeric_limits<long>::max());
}

long LeadingNumber(const std::string& text, long start) {
    return LeadingDigitsAs<long>(text, start);
}

long Find(const std::string& text, const std::string& pattern, long from) {
    if (from < 0) from = 0;
    // A start equal to the size is allowed, so an empty pattern is found at the end.
    if (static_cast<size_t>(from) > text.size()) return -1;
    const auto pos = text.find(pattern, static_cast<size_t>(from));
    return pos == std::string::npos ? -1 : static_cast<long>(pos);
}

}  // namespace korva
