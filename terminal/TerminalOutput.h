#pragma once
// What the terminal lists: one item per line the head sent, at most 100, the newest last. A line
// that arrives in pieces is shown whole once its end has come; until then its start is the last
// item, re-drawn with every piece. The list widget only mirrors the changes told to its sink.

#include <deque>
#include <string>

namespace korva {

// Where the output's changes go, in the order they happen.
class TerminalListSink {
public:
    virtual ~TerminalListSink() = default;
    virtual void RemoveFirstItem() = 0;
    virtual void RemoveLastItem() = 0;
    virtual void AppendItem(const std::string& text) = 0;
    virtual void SelectLastItem() = 0;
};

class CTerminalOutput {
public:
    static constexpr int kLineLimit = 100;

    // Not owned; may be null.
    void SetSink(TerminalListSink* sink) { sink_ = sink; }

    // Received text, whole lines or pieces: the last item is taken back and joined with the new
    // text, each carriage return or line feed ends an item, a tab becomes four spaces.
    void AddOutput(const std::string& text);
    // One item from `line`, cut before its terminator; the oldest items make room.
    void AddLine(const std::string& line);

    const std::deque<std::string>& Items() const { return items_; }
    // The raw text of the newest item (terminator included), or a line still waiting for its end.
    const std::string& OpenLine() const { return openLine_; }

private:
    void Walk(const std::string& text, bool expandTabs, std::string& current);

    std::deque<std::string> items_;
    std::string openLine_;
    TerminalListSink* sink_ = nullptr;
};

}  // namespace korva
