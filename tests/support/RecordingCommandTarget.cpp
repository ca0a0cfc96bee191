/*
 * Gives the ids of the recorded notifications, in the order they were posted, without their texts.
 */
#include "tests/support/RecordingCommandTarget.h"

namespace korva::testing {

std::vector<int> RecordingCommandTarget::Ids() const {
    std::vector<int> ids;
    for (const Call& call : calls) ids.push_back(call.id);
    return ids;
}

}  // namespace korva::testing
