/*
 * Turns received text into list items. AddOutput takes back the newest item's raw text (openLine_)
 * and walks it together with the new text. Each carriage return or line feed hands the text so far
 * to AddLine, which cuts off the terminator, drops the oldest items beyond the limit and tells the
 * sink. Example: "AB" followed by "C\nD" leaves the items "ABC" and "D".
 */
#include "terminal/TerminalOutput.h"

namespace korva {

namespace {
bool IsTerminator(char c) {
    return c == '\r' || c == '\n';
}
const char kTabAsSpaces[] = "    ";
}  // namespace

void CTerminalOutput::Walk(const std::string& text, bool expandTabs, std::string& current) {
    for (const char c : text) {
        if (IsTerminator(c)) {
            current += c;
            AddLine(current);
            current.clear();
        } else if (expandTabs && c == '\t') {
            // Only new text has its tabs expanded; taken-back text was expanded when it first
            // arrived.
            current += kTabAsSpaces;
        } else {
            current += c;
        }
    }
}

void CTerminalOutput::AddOutput(const std::string& text) {
    std::string current;
    std::string takenBack;
    if (!items_.empty()) {
        // The newest item is drawn again from its raw text, so that a piece without its end can
        // be completed by what follows.
        if (!openLine_.empty()) {
            takenBack.swap(openLine_);
        } else {
            takenBack = items_.back();
        }
        items_.pop_back();
        if (sink_) sink_->RemoveLastItem();
    }
    Walk(takenBack, false, current);
    Walk(text, true, current);
    if (!current.empty()) {
        AddLine(current);
        openLine_ = current;
    }
    if (sink_ && !items_.empty()) sink_->SelectLastItem();
}

void CTerminalOutput::AddLine(const std::string& line) {
    // Room is made before the push, so the list never holds more than kLineLimit items.
    while (static_cast<int>(items_.size()) >= kLineLimit) {
        items_.pop_front();
        if (sink_) sink_->RemoveFirstItem();
    }
    openLine_ = line;
    std::string::size_type cut = line.find('\r');
    if (cut == std::string::npos) cut = line.find('\n');
    items_.push_back(line.substr(0, cut));
    if (sink_) sink_->AppendItem(items_.back());
}

}  // namespace korva
