#include "remote/RemoteAddress.h"

#include <arpa/inet.h>

#include <limits>
#include <vector>

namespace korva {

std::int32_t ReadDecimal(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::int64_t value = 0;
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > kMax) value = kMax;
    }
    return static_cast<std::int32_t>(value);
}

std::string WhyNotAHostAddress(const std::string& dotted) {
    in_addr address{};
    if (::inet_pton(AF_INET, dotted.c_str(), &address) != 1) return {};
    const std::uint32_t value = ntohl(address.s_addr);
    // Connecting to 0.0.0.0 reaches this machine itself; the other two reach many or none.
    if (value == INADDR_ANY) return "the unspecified address";
    if (value == INADDR_BROADCAST) return "the broadcast address";
    if ((value >> 28) == 0xE) return "a multicast address";
    return {};
}

std::array<std::int32_t, 4> ParseClientAddress(const std::string& text) {
    std::vector<std::size_t> dots;
    for (std::size_t i = 0; i < text.size() && dots.size() < 3; ++i)
        if (text[i] == '.') dots.push_back(i);

    std::array<std::int32_t, 4> parts{0, 0, 0, 0};
    // Parts before each dot present, in order; the last part is whatever follows the last
    // of the (at most three) dots, or the whole text without any.
    std::size_t start = 0;
    for (std::size_t d = 0; d < dots.size(); ++d) {
        parts[d] = ReadDecimal(text.substr(start, dots[d] - start));
        start = dots[d] + 1;
    }
    parts[3] = ReadDecimal(text.substr(start));
    return parts;
}

}  // namespace korva
