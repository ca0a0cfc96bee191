/*
 * Checks a list of heads for its first problem, and reads one NAME=LINK option into an entry.
 */
#include "head/HeadList.h"

#include "session/TransportRegistry.h"

namespace korva {

std::string HeadListProblem(const std::vector<HeadEntry>& heads,
                            const TransportRegistry& registry) {
    for (std::size_t i = 0; i < heads.size(); ++i) {
        const HeadEntry& head = heads[i];
        if (head.name.empty()) return "a head has no name";
        const std::string problem = registry.Problem(head.link);
        if (!problem.empty()) return "head '" + head.name + "': " + problem;
        // Each head is compared only with those before it, so for A, B, A the message is raised at
        // the third entry and names the earlier head first.
        for (std::size_t j = 0; j < i; ++j) {
            const HeadEntry& other = heads[j];
            if (other.name == head.name) return "two heads are named '" + head.name + "'";
            const std::string key = registry.DeviceKey(head.link);
            // A clash is judged by the registry's device key, not by the link text.
            if (key == registry.DeviceKey(other.link))
                return "heads '" + other.name + "' and '" + head.name + "' both use the " + key;
        }
    }
    return std::string();
}

bool ParseHeadOption(const std::string& text, HeadEntry& entry) {
    const std::size_t equals = text.find('=');
    // "=x" and "x=" fail. Only the first '=' splits, so "a=b=c" gives name "a" and link "b=c".
    if (equals == std::string::npos || equals == 0 || equals + 1 == text.size()) return false;
    entry.name = text.substr(0, equals);
    entry.link = text.substr(equals + 1);
    return true;
}

}  // namespace korva
