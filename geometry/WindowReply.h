#pragma once
// Reading the head's answers to "?BL", "?WD" and "?GAIN": blank-ended numbers after the query
// word, each with one letter in front of it ("?BL L229 R25 U229 O25 ACK").

#include <string>
#include <vector>

namespace korva::geometry {

// The values after the first `word` in `reply`: the first begins `firstOffset` characters
// after the word's start, each further one two characters after the blank that ended the one
// before. A value counts only when a blank follows it; reading stops at the first that has
// none, and after `maxCount` values. No word: no values.
std::vector<int> ReadReplyValues(const std::string& reply, const std::string& word,
                                 std::size_t firstOffset, std::size_t maxCount);

// Left, right, lower, upper in device units, as many as the answer gives.
std::vector<int> ReadWindowReply(const std::string& reply, const std::string& word);
// X and Y gains in device units.
std::vector<int> ReadGainReply(const std::string& reply);

}  // namespace korva::geometry
