// The alarm command's arguments and environment: the texts pass as they are, one argument each,
// whatever characters a head put in them; acknowledgements run nothing.
#include <gtest/gtest.h>

#include "alarms/AlarmCommandCall.h"

namespace korva {
namespace {

TEST(AlarmCommandCall, FourArgumentsAndTheSameInTheEnvironment) {
    AlarmEvent event;
    event.change = AlarmChange::Cleared;
    event.head = "Stage \"left\"; rm -rf ~";
    event.text = "$(reboot) `id` 'x'";
    event.time = std::chrono::system_clock::time_point(std::chrono::milliseconds(1769865727123));
    const AlarmCommandCall call = CommandCallFor(event, 3600);
    EXPECT_EQ(call.arguments, (std::vector<std::string>{"cleared", event.head, event.text,
                                                        "2026-01-31T14:22:07.123+01:00"}));
    using Env = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(call.environment, (Env{{"KORVA_ALARM_EVENT", "cleared"},
                                     {"KORVA_ALARM_HEAD", event.head},
                                     {"KORVA_ALARM_TEXT", event.text},
                                     {"KORVA_ALARM_TIME", "2026-01-31T14:22:07.123+01:00"}}));
    event.change = AlarmChange::Acknowledged;
    EXPECT_TRUE(CommandCallFor(event, 0).arguments.empty());
}

}  // namespace
}  // namespace korva
