#pragma once
// A notification target that records what it was told, in order, and whether each one was
// posted or sent synchronously.

#include <vector>

#include "link/CommandTarget.h"

namespace korva::testing {

class RecordingCommandTarget : public CommandTarget {
public:
    struct Call {
        int id;
        bool synchronous;
        bool operator==(const Call& other) const {
            return id == other.id && synchronous == other.synchronous;
        }
    };

    void PostCommand(int id) override { calls.push_back({id, false}); }
    void SendCommand(int id) override { calls.push_back({id, true}); }

    std::vector<int> Ids() const;
    void Clear() { calls.clear(); }

    std::vector<Call> calls;
};

}  // namespace korva::testing
