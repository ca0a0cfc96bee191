/*
 * Lists candidate serial ports by reading directory entries: first the by-id links, sorted by name
 * and kept only when their target exists, then ttyUSB and ttyACM nodes in numeric order. Directory
 * errors are taken through error codes, so a missing folder simply adds nothing.
 */
#include "link/SerialDevices.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace korva {

namespace fs = std::filesystem;

namespace {

// The number after `prefix` when `name` is exactly prefix + digits, else -1.
long NumberAfter(const std::string& name, const std::string& prefix) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
    // More than nine digits are refused, so n stays below a billion and cannot overflow a long.
    if (name.size() - prefix.size() > 9) return -1;
    long n = 0;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return -1;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

std::vector<std::string> EntryNames(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec))
        names.push_back(it->path().filename().string());
    return names;
}

}  // namespace

std::vector<std::string> ListSerialDevices(const std::string& devRoot) {
    std::vector<std::string> result;
    const fs::path root(devRoot);

    std::vector<std::string> byId = EntryNames(root / "serial" / "by-id");
    std::sort(byId.begin(), byId.end());
    for (const std::string& name : byId) {
        const fs::path link = root / "serial" / "by-id" / name;
        std::error_code ec;
        // fs::exists follows the link, so a dangling by-id link whose adapter is unplugged is
        // dropped; an error also counts as absent.
        if (fs::exists(link, ec)) result.push_back(link.string());
    }

    const std::vector<std::string> top = EntryNames(root);
    for (const char* prefix : {"ttyUSB", "ttyACM"}) {
        std::vector<std::pair<long, std::string>> numbered;
        for (const std::string& name : top) {
            const long n = NumberAfter(name, prefix);
            if (n >= 0) numbered.emplace_back(n, name);
        }
        // Sorting on the parsed number puts ttyUSB2 before ttyUSB10, which a name sort would
        // reverse.
        std::sort(numbered.begin(), numbered.end());
        for (const auto& entry : numbered) result.push_back((root / entry.second).string());
    }
    return result;
}

}  // namespace korva
