// Feeds arbitrary lines from the head to the error request as the link would, routes each error
// text it hands on as the main window does, and reads it as the ticker and the Error History
// dialog read it: the warning and no-error marks, the fault words of each part into the ticker's
// two fault sets (with a pass of the ticker after every few lines), and the error outputs into
// the history's marks and error count. Checks that fault words read back as written, that an
// entry is never both active and gone, that marks only ever add up and that the texts built from
// all this stay within what the tables can produce.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "errors/ErrorHistory.h"
#include "errors/ErrorSet.h"
#include "fuzz/FuzzSupport.h"
#include "session/ErrorRequest.h"
#include "session/StatusLines.h"
#include "status/ErrorAnswer.h"

namespace {

using korva::fuzz::Check;

// The longest description a part can have: its name and every fault, each with a blank and a
// comma.
std::size_t LongestDescription() {
    std::size_t faults = 0;
    for (const korva::FaultKind& kind : korva::FaultTable())
        faults += std::string(kind.text).size() + 2;
    std::size_t longest = 0;
    for (const korva::SourceKind& kind : korva::SourceTable()) {
        const std::size_t size = std::string(kind.name).size() + faults;
        if (size > longest) longest = size;
    }
    return longest;
}

// Each part's word as the set reads it: a fault word that parses reads back as its own digits.
void CheckFaultWords(const std::string& line) {
    for (const korva::SourceKind& kind : korva::SourceTable()) {
        const std::size_t at = line.find(kind.code);
        if (at == std::string::npos) continue;
        const std::string word = line.substr(at + 2, 4);
        std::uint32_t value = 0xDEADBEEF;
        if (!korva::ParseFaultWord(word, value)) {
            Check(value == 0xDEADBEEF);
            continue;
        }
        char printed[16];
        std::snprintf(printed, sizeof printed, "%0*X", static_cast<int>(word.size()),
                      static_cast<unsigned>(value));
        std::string upper = word;
        for (char& c : upper)
            if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
        Check(upper == printed);
    }
}

void CheckSet(const korva::ErrorSet& set) {
    static const std::size_t longest = LongestDescription();
    for (const korva::ErrorSource& source : set.Sources()) {
        int listed = 0;
        for (const korva::FaultEntry& entry : source.entries) {
            Check(!(entry.active && entry.cleared));
            if (entry.Listed()) ++listed;
        }
        const korva::SourceDescription description = source.Describe();
        Check(description.count == listed);
        Check(source.HasListed() == (listed > 0));
        Check(description.text.size() <= longest);
    }
    Check(set.Summary().size() <= korva::kSourceCount * (longest + 2));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korva::CErrorRequest request;
    korva::fuzz::LineRecorder handed(request);

    bool warning = false;
    korva::ErrorSet displayed(true);
    korva::ErrorSet collected(false);
    korva::ErrorHistory history;
    int lines = 0;

    for (const std::string& line : korva::fuzz::Lines(data, size)) {
        CheckFaultWords(line);
        request.OnReply(line);
        // One line passes at most both tests, each handing on a text of its own.
        const std::vector<std::string> texts = handed.Take();
        Check(texts.size() <= 2);
        for (const std::string& text : texts) {
            Check(!text.empty());
            const korva::ErrorRoute route = korva::RouteErrorText(text);
            if (route.kind == korva::ErrorRoute::ErrorAnswer) {
                const korva::ErrorAnswerLook look = korva::ReadErrorAnswerLook(route.text, warning);
                if (look.background == korva::TickerBackground::NoError)
                    Check(route.text.find("NE") != std::string::npos);
                else
                    Check(look.background == (look.warning ? korva::TickerBackground::Warning
                                                           : korva::TickerBackground::Fault));
                warning = look.warning;
                Check(collected.Read(route.text, false));
                Check(displayed.Read(route.text, false));
                CheckSet(collected);
                CheckSet(displayed);
            } else if (route.kind == korva::ErrorRoute::ErrorOutput) {
                const korva::FaultGridMarks before = history.Marks();
                const std::string countBefore = history.ErrorCount();
                if (history.OnErrorOutput(route.text)) {
                    for (int f = 0; f < korva::FaultGridMarks::kFaults; ++f)
                        for (int s = 0; s < korva::FaultGridMarks::kSources; ++s)
                            if (before.IsMarked(f, s)) Check(history.Marks().IsMarked(f, s));
                    // Only an output that begins with "EO" gives a new count, cut from its text.
                    if (route.text.compare(0, 2, "EO") != 0)
                        Check(history.ErrorCount() == countBefore);
                    else if (history.ErrorCount() != countBefore)
                        Check(route.text.compare(2, history.ErrorCount().size(),
                                                 history.ErrorCount()) == 0);
                } else {
                    Check(route.text.empty() || korva::IsErrorHistoryEcho(route.text));
                }
                for (int s = 0; s < korva::FaultGridMarks::kSources; ++s)
                    Check(!history.Marks().IsMarked(korva::kFaultCount, s));
                Check(!history.Marks().Describe().empty());
            }
        }
        // Every few answers the ticker starts a new pass over what it collected.
        if (++lines % 3 == 0) {
            displayed.Reset();
            displayed.CopyFrom(collected);
            collected.Reset();
            CheckSet(displayed);
        }
    }
    return 0;
}
