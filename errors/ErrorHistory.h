#pragma once
// What the Error History dialog shows, without the window: the faults the head has reported in
// its error outputs since the program started (marks that add up and never clear), and the
// number of errors the last output gave.

#include <string>

#include "errors/ErrorSet.h"

namespace korva {

// The grid's cell flags: fault index 0..9 by part index 0..4 (only faults 0..8 exist).
class FaultGridMarks {
public:
    static constexpr int kFaults = 10;
    static constexpr int kSources = 5;

    // Stores the flag when both indexes are in range; false (and nothing stored) otherwise.
    bool MarkCell(int fault, int source, bool flag);
    bool IsMarked(int fault, int source) const;
    bool Any() const;
    // The marked faults in words, part by part: "Diode: no current; TEC: too hot", or
    // "No faults reported" when nothing is marked.
    std::string Describe() const;

private:
    bool cells_[kFaults][kSources] = {};
};

// The text after "->" of an "Error occured ->" notice: is it the head's echo of "/EO D"?
bool IsErrorHistoryEcho(const std::string& output);

// The number of errors of an error output ("EO12 DI0002" gives "12"): the text from column 2 up
// to the first space after column 1. False when the text does not begin with "EO" or has no
// such space.
bool ErrorCountText(const std::string& output, std::string& count);

class ErrorHistory {
public:
    // Takes one error output; false when it is empty or the echo, which change nothing.
    bool OnErrorOutput(const std::string& output);

    const FaultGridMarks& Marks() const { return marks_; }
    // "0" until an output carries a number.
    const std::string& ErrorCount() const { return errorCount_; }

private:
    ErrorSet set_;  // takes every fault; reset before each output
    FaultGridMarks marks_;
    std::string errorCount_ = "0";
};

}  // namespace korva
