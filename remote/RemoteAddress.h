#pragma once
// Reading the "Client IP" text into the four numbers handed to the relay PC. The text is split
// at its first three dots and each part read as a decimal number; missing parts are 0, so any
// text gives four numbers and the relay decides whether they make an address.

#include <array>
#include <cstdint>
#include <string>

namespace korva {

std::array<std::int32_t, 4> ParseClientAddress(const std::string& text);

// Leading blanks skipped, digits read up to the first non-digit; no digits read as 0. Values
// beyond the range of a long stop growing at its largest value.
std::int32_t ReadDecimal(const std::string& text);

}  // namespace korva
