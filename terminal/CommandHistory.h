#pragma once
// The sorted list of commands typed on the terminal. A command joins it only when no item
// already begins with it, ignoring case, so "?ST" after "?STAT" adds nothing; Up and Down walk
// the list from where the typed text would stand.

#include <string>
#include <vector>

namespace korva {

class CCommandHistory {
public:
    // The first item that begins with `text`, ignoring case, or -1.
    int FindPrefix(const std::string& text) const;
    // Enter's rule: the index at which `text` was inserted, or -1 when an item already begins
    // with it.
    int Record(const std::string& text);
    // The item one step up (direction -1) or down (+1) from `text`: from its own index when it
    // is an item, else from its sorted place. Stays on the first or last item; -1 when there is
    // nothing to move to.
    int Step(const std::string& text, int direction) const;

    const std::vector<std::string>& Items() const { return items_; }

private:
    std::vector<std::string> items_;
};

// Sorted order of the history: ignoring case, and by byte value between texts that differ only
// in case.
bool HistoryLess(const std::string& a, const std::string& b);

}  // namespace korva
