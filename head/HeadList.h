#pragma once
// The heads a program runs, by name and link, and what makes a list of them unusable: a
// name given twice, a link that cannot be opened, or two heads on one device or one relay host
// (one of them would never get its line).

#include <string>
#include <vector>

namespace korva {

class TransportRegistry;

struct HeadEntry {
    std::string name;
    std::string link;
};

// The first thing wrong with `heads`, in words; empty when the list can run.
std::string HeadListProblem(const std::vector<HeadEntry>& heads, const TransportRegistry& registry);

// "NAME=LINK" read into an entry; false when either side is empty.
bool ParseHeadOption(const std::string& text, HeadEntry& entry);

}  // namespace korva
