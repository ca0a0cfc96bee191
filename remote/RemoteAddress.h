#pragma once
// Reading the "Client IP" text into the four numbers handed to the relay PC. The text is split
// at its first three dots and each part read as a decimal number; missing parts are 0, so any
// text gives four numbers and the relay decides whether they make an address.

#include <array>
#include <cstdint>
#include <string>

namespace korva {

std::array<std::int32_t, 4> ParseClientAddress(const std::string& text);

// What keeps a dotted IPv4 address from being one host's, one that may call us and that we may
// call back: "the unspecified address", "the broadcast address" or "a multicast address";
// empty for an address that can be a host's (or is no IPv4 address at all).
std::string WhyNotAHostAddress(const std::string& dotted);

// Leading blanks skipped, digits read up to the first non-digit; no digits read as 0. Values
// beyond the range of a long stop growing at its largest value.
std::int32_t ReadDecimal(const std::string& text);

}  // namespace korva
