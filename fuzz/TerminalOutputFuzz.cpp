// Feeds arbitrary text from the head to the terminal's output model, once in arbitrary pieces
// and once as the page hands it on (each whole line the link completes, with a line feed), and
// the same lines to the command history as typed commands. Checks that the list widget's mirror
// of the model stays identical to it, that the list never exceeds its limit or holds a line end
// or a tab, that cutting the text into pieces does not change what is listed, and that the
// history stays sorted, free of commands another one already begins with, and steps in range.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "link/DeviceLink.h"
#include "terminal/CommandHistory.h"
#include "terminal/TerminalOutput.h"

namespace {

using korva::fuzz::Check;

// The list widget as the page keeps it: a copy of the items, changed only through the sink.
class MirrorSink : public korva::TerminalListSink {
public:
    void RemoveFirstItem() override {
        Check(!items.empty());
        items.pop_front();
    }
    void RemoveLastItem() override {
        Check(!items.empty());
        items.pop_back();
    }
    void AppendItem(const std::string& text) override { items.push_back(text); }
    void SelectLastItem() override { Check(!items.empty()); }

    std::deque<std::string> items;
};

void CheckOutput(const korva::CTerminalOutput& output, const MirrorSink& sink) {
    Check(sink.items == output.Items());
    Check(output.Items().size() <= static_cast<std::size_t>(korva::CTerminalOutput::kLineLimit));
    for (const std::string& item : output.Items())
        Check(item.find_first_of("\r\n\t") == std::string::npos);
}

bool StartsWithFolded(const std::string& text, const std::string& prefix) {
    if (prefix.size() > text.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char a = text[i], b = prefix[i];
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
        if (a != b) return false;
    }
    return true;
}

void RecordCommand(korva::CCommandHistory& history, const std::string& text) {
    bool covered = false;
    for (const std::string& item : history.Items())
        covered = covered || StartsWithFolded(item, text);
    const int index = history.Record(text);
    Check((index < 0) == covered);
    const auto& items = history.Items();
    if (index >= 0) Check(items[static_cast<std::size_t>(index)] == text);
    for (std::size_t i = 1; i < items.size(); ++i)
        Check(!korva::HistoryLess(items[i], items[i - 1]));
    for (int direction : {-1, 1}) {
        const int step = history.Step(text, direction);
        Check(step >= -1 && step < static_cast<int>(items.size()));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    // In one piece.
    korva::CTerminalOutput whole;
    MirrorSink wholeSink;
    whole.SetSink(&wholeSink);
    whole.AddOutput(text);
    CheckOutput(whole, wholeSink);

    // In pieces whose sizes come from the text itself.
    korva::CTerminalOutput pieces;
    MirrorSink piecesSink;
    pieces.SetSink(&piecesSink);
    for (std::size_t at = 0; at < size;) {
        const std::size_t n = 1 + data[at] % 64;
        pieces.AddOutput(text.substr(at, n));
        CheckOutput(pieces, piecesSink);
        at += n;
    }
    Check(pieces.Items() == whole.Items());

    // As the page lists them: each line the link completes (cut at carriage returns, empty ones
    // dropped, overlong ones discarded), with a line feed; every line also typed as a command.
    korva::CTerminalOutput page;
    MirrorSink pageSink;
    page.SetSink(&pageSink);
    korva::CCommandHistory history;
    std::size_t start = 0;
    while (start <= size) {
        std::size_t end = text.find('\r', start);
        if (end == std::string::npos) break;  // no end yet: the link keeps it back
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line.size() > korva::CDeviceLink::kMaxLineLength) continue;
        page.AddOutput(line + '\n');
        CheckOutput(page, pageSink);
        RecordCommand(history, line);
    }
    return 0;
}
