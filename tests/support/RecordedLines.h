#pragma once
// Stands in for a request's owner: records, in order, each line the request handed on.

#include <string>
#include <vector>

#include "link/Request.h"

namespace korva::testing {

struct RecordedLines {
    CRequest::LineHandler Handler() {
        return [this](const std::string& line) { lines.push_back(line); };
    }
    int Count() const { return static_cast<int>(lines.size()); }
    // The last line handed on, empty when there was none.
    std::string Last() const { return lines.empty() ? std::string() : lines.back(); }

    std::vector<std::string> lines;
};

}  // namespace korva::testing
