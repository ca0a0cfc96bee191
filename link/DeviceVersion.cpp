#include "link/DeviceVersion.h"

#include <charconv>

namespace korva {

const DeviceVersion& DeviceVersion::Defaults() {
    static const DeviceVersion defaults;
    return defaults;
}

double VersionNumber(const std::string& text) {
    // from_chars, unlike strtod, ignores the locale the toolkit may have installed.
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() ? value : 0;
}

}  // namespace korva
