#pragma once
// A notification target that records what it was told, in order, with the text each
// notification carried.

#include <string>
#include <vector>

#include "link/CommandTarget.h"

namespace korva::testing {

class RecordingCommandTarget : public CommandTarget {
public:
    struct Call {
        int id;
        std::string text;
        bool operator==(const Call& other) const { return id == other.id && text == other.text; }
    };

    void Post(int id, const std::string& text) override { calls.push_back({id, text}); }

    std::vector<int> Ids() const;
    // The text of the last notification, empty when there was none.
    std::string LastText() const { return calls.empty() ? std::string() : calls.back().text; }
    void Clear() { calls.clear(); }

    std::vector<Call> calls;
};

}  // namespace korva::testing
