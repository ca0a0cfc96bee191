#pragma once
// Bounded substring used wherever tokens are cut out of reply lines: never throws, never reads
// past the end, whatever the head sent.

#include <string>

namespace korva {

// The part of `text` from `start` on, at most `count` characters, clipped at the end. Empty when
// start lies beyond the end or count is negative; a negative start counts as 0.
std::string SafeMid(const std::string& text, long start, long count);

// The part of `text` from `start` to its end, with the same clipping.
std::string SafeMid(const std::string& text, long start);

// Leading decimal digits of `text` from `start` on, as a number; no digits give 0, and a run
// too long for a long gives the largest long (see link/Numbers.h).
long LeadingNumber(const std::string& text, long start = 0);

// Position of `pattern` in `text` at or after `from`, or -1.
long Find(const std::string& text, const std::string& pattern, long from = 0);

inline bool Contains(const std::string& text, const std::string& pattern) {
    return text.find(pattern) != std::string::npos;
}

inline bool BeginsWith(const std::string& text, const std::string& pattern) {
    return text.compare(0, pattern.size(), pattern) == 0;
}

}  // namespace korva
