// Who gets a connection slot, as a table: a host below its share gets one, a host at its share
// gives up its own oldest, and with every slot taken the host holding the most gives way to one
// holding fewer, but not to one holding as many.

#include <gtest/gtest.h>

#include "remote/ConnectionQuota.h"

namespace korva {
namespace {

struct SlotCase {
    const char* name;
    std::vector<std::string> open;  // oldest first
    std::string newcomer;
    rpc::SlotDecision expected;
};

TEST(ConnectionQuota, DecidesWhoGetsASlotAndWhoGivesWay) {
    const rpc::SlotLimits limits{6, 3};
    const SlotCase cases[] = {
        {"room for a first connection", {}, "A", {true, -1}},
        {"room below both limits", {"A", "B", "A"}, "A", {true, -1}},
        {"a host at its share gives up its own oldest", {"B", "A", "A", "B", "A"}, "A", {true, 1}},
        {"all taken: the greediest gives way", {"B", "A", "A", "C", "A", "B"}, "D", {true, 1}},
        {"all taken: among equals the one holding the oldest",
         {"C", "A", "A", "B", "B", "C"},
         "D",
         {true, 0}},
        {"all taken by equals: one holding as many is turned away",
         {"A", "B", "C", "A", "B", "C"},
         "A",
         {false, -1}},
    };
    for (const SlotCase& c : cases) {
        const rpc::SlotDecision got = rpc::DecideSlot(c.open, c.newcomer, limits);
        EXPECT_EQ(got.admit, c.expected.admit) << c.name;
        EXPECT_EQ(got.evict, c.expected.evict) << c.name;
    }
}

}  // namespace
}  // namespace korva
