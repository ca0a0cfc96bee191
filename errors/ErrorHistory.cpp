/*
 * Keeps the Error History's model. Each error output is decoded by a private ErrorSet that is
 * reset first. The faults that output's words set are then added to a 10-by-5 grid of flags, and
 * OnErrorOutput only ever sets flags, never clears them. The error count is cut from the start of
 * the output, and Describe turns the flags into the words a screen reader gets.
 */
#include "errors/ErrorHistory.h"

#include "link/SafeMid.h"

namespace korva {

bool FaultGridMarks::MarkCell(int fault, int source, bool flag) {
    if (fault < 0 || fault >= kFaults || source < 0 || source >= kSources) return false;
    cells_[fault][source] = flag;
    return true;
}

bool FaultGridMarks::IsMarked(int fault, int source) const {
    if (fault < 0 || fault >= kFaults || source < 0 || source >= kSources) return false;
    return cells_[fault][source];
}

bool FaultGridMarks::Any() const {
    for (const auto& column : cells_) {
        for (const bool cell : column) {
            if (cell) return true;
        }
    }
    return false;
}

// Walks part by part, then fault by fault, so each part's name appears once: DI with bits 0x002
// and 0x010 marked gives "Diode: no current, powermodule defective".
std::string FaultGridMarks::Describe() const {
    std::string text;
    for (int s = 0; s < kSources; ++s) {
        std::string faults;
        for (int f = 0; f < kFaultCount; ++f) {
            if (!cells_[f][s]) continue;
            if (!faults.empty()) faults += ", ";
            faults += FaultTable()[f].text;
        }
        if (faults.empty()) continue;
        if (!text.empty()) text += "; ";
        text += SourceTable()[s].name;
        text += ' ';
        text += faults;
    }
    return text.empty() ? "No faults reported" : text;
}

bool IsErrorHistoryEcho(const std::string& output) {
    return Contains(output, "EO D");
}

bool ErrorCountText(const std::string& output, std::string& count) {
    if (!BeginsWith(output, "EO")) return false;
    const long space = Find(output, " ", 1);
    if (space < 0) return false;
    // For "EO12 DI0002" the space is at 4, so two characters from column 2 give "12"; "EO DI0002"
    // gives an empty count.
    count = SafeMid(output, 2, space - 2);
    return true;
}

bool ErrorHistory::OnErrorOutput(const std::string& output) {
    if (output.empty() || IsErrorHistoryEcho(output)) return false;
    // Reset first, so that after the read exactly the faults of this output's words are active;
    // those are the cells to mark, added to the marks of earlier outputs.
    set_.Reset();
    set_.Read(output, true);
    // An output not beginning with "EO" leaves the count of the previous output in place.
    ErrorCountText(output, errorCount_);
    for (int s = 0; s < kSourceCount; ++s) {
        for (int f = 0; f < kFaultCount; ++f) {
            if (set_.Source(s).entries[f].active) marks_.MarkCell(f, s, true);
        }
    }
    return true;
}

}  // namespace korva
