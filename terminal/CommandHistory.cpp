/*
 * Keeps the terminal's command history as a vector sorted by HistoryLess, which compares with
 * ASCII letters folded to upper case and breaks ties by byte. Record refuses any text that an item
 * already begins with, checked through FindPrefix, and inserts every other text at its
 * upper_bound, so the items stay sorted. Step moves one item from the text's exact match, or else
 * from its lower_bound place.
 */
#include "terminal/CommandHistory.h"

#include <algorithm>

namespace korva {

namespace {
// ASCII only: the head's commands are ASCII, and the other bytes must not depend on a locale.
char Fold(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

int CompareFolded(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(Fold(a[i]));
        const auto y = static_cast<unsigned char>(Fold(b[i]));
        // Bytes compare as unsigned, so bytes above 127 sort after all ASCII.
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    // A text that is a folded prefix of the other sorts first: "?ST" comes before "?STAT".
    return a.size() < b.size() ? -1 : 1;
}

bool StartsWithFolded(const std::string& text, const std::string& prefix) {
    if (prefix.size() > text.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (Fold(text[i]) != Fold(prefix[i])) return false;
    return true;
}
}  // namespace

bool HistoryLess(const std::string& a, const std::string& b) {
    const int folded = CompareFolded(a, b);
    if (folded != 0) return folded < 0;
    // Texts that differ only in case fall back to byte order, so "?STAT" (0x53) sorts before
    // "?stat" (0x73).
    return a < b;
}

int CCommandHistory::FindPrefix(const std::string& text) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (StartsWithFolded(items_[i], text)) return static_cast<int>(i);
    return -1;
}

int CCommandHistory::Record(const std::string& text) {
    if (FindPrefix(text) >= 0) return -1;
    const auto at = std::upper_bound(items_.begin(), items_.end(), text, HistoryLess);
    const int index = static_cast<int>(at - items_.begin());
    items_.insert(at, text);
    return index;
}

int CCommandHistory::Step(const std::string& text, int direction) const {
    const int count = static_cast<int>(items_.size());
    if (count == 0 || direction == 0) return -1;
    const auto found = std::find(items_.begin(), items_.end(), text);
    if (found != items_.end()) {
        const int index = static_cast<int>(found - items_.begin());
        return std::clamp(index + (direction < 0 ? -1 : 1), 0, count - 1);
    }
    // Not an item: the neighbours of the place where it would be sorted in.
    const int place = static_cast<int>(
        std::lower_bound(items_.begin(), items_.end(), text, HistoryLess) - items_.begin());
    // Example: with the items "?LEV" and "?STAT", "?RUN" has place 1, so Up gives 0 and Down gives
    // 1; "?ZZ" has place 2, so Down finds nothing and Up gives 1.
    const int target = direction < 0 ? place - 1 : place;
    return (target >= 0 && target < count) ? target : -1;
}

}  // namespace korva
