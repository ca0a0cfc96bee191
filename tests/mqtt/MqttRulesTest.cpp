// What the panel publishes and when, without a broker: addresses, topic levels, the state and
// alarm messages, the reconnect backoff, the state's pace and the alarm queue's bound.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "mqtt/BrokerUrl.h"
#include "mqtt/MqttMessages.h"
#include "mqtt/MqttSetup.h"
#include "mqtt/PublishRules.h"

namespace korva {
namespace {

using std::chrono::seconds;

TEST(BrokerUrl, ReadsTheAddressesAnOperatorWrites) {
    struct Case {
        const char* text;
        bool tls;
        const char* user;
        const char* host;
        int port;
    };
    const Case cases[] = {
        {"mqtt://broker", false, "", "broker", 1883},
        {"mqtt://broker.venue.lan:1884", false, "", "broker.venue.lan", 1884},
        {"mqtts://panel@10.0.0.5", true, "panel", "10.0.0.5", 8883},
        {"mqtts://panel@10.0.0.5:9883/", true, "panel", "10.0.0.5", 9883},
        {"mqtt://[fd00::1]:1883", false, "", "fd00::1", 1883},
    };
    for (const Case& c : cases) {
        BrokerUrl url;
        std::string problem;
        ASSERT_TRUE(ParseBrokerUrl(c.text, url, &problem)) << c.text << ": " << problem;
        EXPECT_EQ(url.tls, c.tls) << c.text;
        EXPECT_EQ(url.user, c.user) << c.text;
        EXPECT_EQ(url.host, c.host) << c.text;
        EXPECT_EQ(url.port, c.port) << c.text;
    }
    BrokerUrl url;
    ASSERT_TRUE(ParseBrokerUrl("mqtts://panel@[fd00::1]:9000", url, nullptr));
    EXPECT_EQ(ShowBrokerUrl(url), "mqtts://panel@[fd00::1]:9000");
}

TEST(BrokerUrl, RefusesWhatItCannotUseWithTheReason) {
    struct Case {
        const char* text;
        const char* reasonHas;
    };
    const Case cases[] = {
        {"broker:1883", "mqtt://"},
        {"http://broker", "mqtt://"},
        {"mqtt://", "no host"},
        {"mqtt://:1883", "no host"},
        {"mqtt://broker:", "port"},
        {"mqtt://broker:0", "1 to 65535"},
        {"mqtt://broker:65536", "1 to 65535"},
        {"mqtt://broker:18x3", "1 to 65535"},
        {"mqtt://broker/topic", "no path"},
        {"mqtt://panel:secret@broker", "no password"},
        {"mqtt://@broker", "user name"},
        {"mqtt://[fd00::1", "]"},
        {"mqtt://bro ker", "blank"},
    };
    for (const Case& c : cases) {
        BrokerUrl url;
        std::string problem;
        EXPECT_FALSE(ParseBrokerUrl(c.text, url, &problem)) << c.text;
        EXPECT_NE(problem.find(c.reasonHas), std::string::npos) << c.text << ": " << problem;
    }
}

TEST(TopicPrefix, TakesLevelsAndRefusesWildcardsAndEmptyLevels) {
    std::string prefix = "venue/hall-2/";
    EXPECT_TRUE(CheckTopicPrefix(prefix, nullptr));
    EXPECT_EQ(prefix, "venue/hall-2");
    for (const char* bad : {"", "/", "a//b", "/a", "a/+/b", "a/#", "$SYS/x", "a\tb"}) {
        std::string text = bad;
        std::string problem;
        EXPECT_FALSE(CheckTopicPrefix(text, &problem)) << bad;
        EXPECT_FALSE(problem.empty()) << bad;
    }
    EXPECT_EQ(DefaultPrefix("stage-pc"), "korva/stage-pc");
}

TEST(TopicLevel, AHeadNameIsOneSafeLevelTheSameEachTimeAndNeverAnothersLevel) {
    const std::vector<std::string> names = {"Stage left",
                                            "Stage_left",
                                            "Stage%20left",
                                            "a/b",
                                            "a+b",
                                            "a#b",
                                            "a%2Fb",
                                            "$SYS",
                                            "tab\there",
                                            "new\nline",
                                            std::string("B\xFChne", 5),
                                            "",
                                            "%",
                                            "-",
                                            "plain.Name~1"};
    std::set<std::string> levels;
    for (const std::string& name : names) {
        const std::string level = TopicLevel(name);
        EXPECT_EQ(level, TopicLevel(name));
        EXPECT_FALSE(level.empty());
        EXPECT_NE(level.front(), '$') << name;
        for (const char c : level) {
            EXPECT_TRUE(c != '/' && c != '+' && c != '#' && c > 0x20 && c < 0x7F)
                << "'" << name << "' gives '" << level << "'";
        }
        levels.insert(level);
    }
    EXPECT_EQ(levels.size(), names.size()) << "two names share a topic";
    EXPECT_EQ(TopicLevel("Stage left"), "Stage%20left");
    EXPECT_EQ(TopicLevel("plain.Name~1"), "plain.Name~1");
    const Topics topics{"korva/pc"};
    EXPECT_EQ(topics.State("a/b"), "korva/pc/heads/a%2Fb/state");
    EXPECT_EQ(topics.Alarm("a/b"), "korva/pc/heads/a%2Fb/alarm");
    EXPECT_EQ(topics.Status(), "korva/pc/status");
}

std::chrono::system_clock::time_point At(long long ms) {
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(ms));
}

TEST(StateMessage, ReadingsAreNumbersAndWhatIsUnreadIsNullNeverZero) {
    StateValues values;
    values.online = true;
    values.state = "online";
    values.mode = "RUN";
    values.level = 60;
    values.readings = {294.0F, 1.8F, std::nullopt, 0.0F, 25.5F};
    values.faults = {"Diode: no current", "Heat sink: \"hot\""};
    EXPECT_EQ(StateJson(values, At(1766013307123)),
              "{\"time\":\"2025-12-17T23:15:07.123Z\",\"online\":true,\"state\":\"online\","
              "\"mode\":\"RUN\",\"level\":60,\"power_w\":294,\"diode_current_a\":1.8,"
              "\"diode_temp_c\":null,\"heat_sink_c\":0,\"nlo_c\":25.5,"
              "\"faults\":[\"Diode: no current\",\"Heat sink: \\\"hot\\\"\"]}");

    StateValues none;
    none.state = std::string("COM-Port '/dev/ttyUSB0' not available!\r\x80", 40);
    EXPECT_EQ(StateJson(none, At(0)),
              "{\"time\":\"1970-01-01T00:00:00.000Z\",\"online\":false,"
              "\"state\":\"COM-Port '/dev/ttyUSB0' not available!\\r\xE2\x82\xAC\","
              "\"mode\":null,\"level\":null,\"power_w\":null,\"diode_current_a\":null,"
              "\"diode_temp_c\":null,\"heat_sink_c\":null,\"nlo_c\":null,\"faults\":[]}");
}

TEST(StateMessage, TextsAreUtf8FromTheHeadsCodePage) {
    // The head's degree sign (Windows-1252) and a name given as UTF-8 both arrive as UTF-8.
    AlarmEvent event;
    event.head = "B\xC3\xBChne";
    event.text = std::string(
        "Diode temperature above 35 \xB0"
        "C");
    const std::string json = AlarmJson(event);
    EXPECT_NE(json.find("\"head\":\"B\xC3\xBChne\""), std::string::npos) << json;
    EXPECT_NE(json.find("above 35 \xC2\xB0"
                        "C\""),
              std::string::npos)
        << json;
}

TEST(AlarmMessage, SaysWhichHeadWhatChangedAndWhen) {
    AlarmEvent event;
    event.change = AlarmChange::Cleared;
    event.head = "Stage left";
    event.text = "Diode: no current";
    event.critical = true;
    event.time = At(1766013307123);
    EXPECT_EQ(AlarmJson(event),
              "{\"time\":\"2025-12-17T23:15:07.123Z\",\"head\":\"Stage left\","
              "\"change\":\"cleared\",\"text\":\"Diode: no current\",\"critical\":true}");
}

TEST(ReconnectBackoff, OneSecondDoublingToThirtyAndBackToOneOnceConnected) {
    ReconnectBackoff backoff;
    const PublishClock::time_point start{};
    PublishClock::time_point now = start;
    std::vector<long long> waits;
    for (int i = 0; i < 8; ++i) {
        const PublishClock::time_point due = backoff.Failed(now);
        waits.push_back(std::chrono::duration_cast<seconds>(due - now).count());
        now = due;
    }
    EXPECT_EQ(waits, (std::vector<long long>{1, 2, 4, 8, 16, 30, 30, 30}));
    backoff.Connected();
    EXPECT_EQ(backoff.Failed(now) - now, seconds(1));
    EXPECT_EQ(backoff.Failed(now) - now, seconds(2));
}

TEST(StatePacer, SendsChangesAndAtLeastOnceAMinuteWhenNothingChanges) {
    StatePacer pacer;
    StateValues state;
    state.online = true;
    const PublishClock::time_point start{};
    EXPECT_TRUE(pacer.Changed(state)) << "nothing sent yet";
    EXPECT_TRUE(pacer.RefreshDue(start));
    pacer.Sent(state, start);
    EXPECT_FALSE(pacer.Changed(state));
    // A change waits out the spacing since the last state sent, then goes.
    EXPECT_EQ(pacer.SpacingLeft(start + std::chrono::milliseconds(100)),
              std::chrono::milliseconds(150));
    EXPECT_EQ(pacer.SpacingLeft(start + StatePacer::kSpacing), PublishClock::duration::zero());

    // Checked every kCheckEvery, a quiet head's state goes out again before it is a minute old.
    PublishClock::time_point now = start;
    while (!pacer.RefreshDue(now)) now += StatePacer::kCheckEvery;
    EXPECT_LE(now - start, StatePacer::kRefresh);
    EXPECT_GT(now - start, StatePacer::kRefresh - 2 * StatePacer::kCheckEvery);

    StateValues changed = state;
    changed.readings[0] = 12.5F;
    EXPECT_TRUE(pacer.Changed(changed));
    changed.readings[0].reset();
    EXPECT_FALSE(pacer.Changed(changed)) << "unread again is what was sent";
    pacer.Forget();
    EXPECT_TRUE(pacer.Changed(state)) << "after the broker was away everything goes again";
}

TEST(AlarmQueue, KeepsTheNewestThousandAndCountsTheDroppedByHead) {
    AlarmQueue queue;
    for (int i = 0; i < 1000; ++i) queue.Push({"a", "t", std::to_string(i)});
    EXPECT_TRUE(queue.TakeDropped().empty());
    for (int i = 1000; i < 1010; ++i) queue.Push({i % 2 ? "b" : "a", "t", std::to_string(i)});
    EXPECT_EQ(queue.Size(), AlarmQueue::kCapacity);
    EXPECT_EQ(queue.Front().payload, "10") << "the oldest go first";
    const auto dropped = queue.TakeDropped();
    EXPECT_EQ(dropped, (std::map<std::string, int>{{"a", 10}}));
    EXPECT_TRUE(queue.TakeDropped().empty()) << "counted once";
    std::string last;
    while (!queue.Empty()) {
        last = queue.Front().payload;
        queue.Pop();
    }
    EXPECT_EQ(last, "1009");
}

class MqttSetupTest : public ::testing::Test {
protected:
    std::string File(const std::string& name, const std::string& text) {
        const std::string path = ::testing::TempDir() + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
};

TEST_F(MqttSetupTest, PasswordFromTheFileOrTheEnvironmentPrefixByDefaultFromTheHost) {
    MqttOptions options;
    std::string problem;
    MqttChoice choice;
    choice.url = "mqtt://panel@broker";
    choice.passwordFile = File("password", "s3cret\nsecond line\n");
    ASSERT_TRUE(ResolveMqtt(choice, "from-env", "stage pc", options, &problem)) << problem;
    EXPECT_EQ(options.password, "s3cret") << "the file comes before the environment";
    EXPECT_EQ(options.prefix, "korva/stage%20pc");

    choice.passwordFile.clear();
    ASSERT_TRUE(ResolveMqtt(choice, "from-env", "pc", options, &problem));
    EXPECT_EQ(options.password, "from-env");
    choice.url = "mqtt://broker";
    ASSERT_TRUE(ResolveMqtt(choice, "from-env", "pc", options, &problem));
    EXPECT_FALSE(options.password) << "no user, no password";
}

TEST_F(MqttSetupTest, UnusableChoicesAreRefusedWithTheReason) {
    struct Case {
        MqttChoice choice;
        const char* reasonHas;
    };
    const std::string ca = File("ca.pem", "-----BEGIN CERTIFICATE-----\n");
    const Case cases[] = {
        {{"mqtt://broker:99999", "", "", ""}, "--mqtt 'mqtt://broker:99999'"},
        {{"mqtt://broker", "a/#", "", ""}, "--mqtt-prefix"},
        {{"mqtt://broker", "", ca, ""}, "mqtts://"},
        {{"mqtts://broker", "", "/nonexistent/ca.pem", ""}, "No such file"},
        {{"mqtt://u@broker", "", "", "/nonexistent/password"}, "No such file"},
        {{"mqtt://broker", "", "", File("pw2", "x")}, "needs a user"},
    };
    for (const Case& c : cases) {
        MqttOptions options;
        std::string problem;
        EXPECT_FALSE(ResolveMqtt(c.choice, nullptr, "pc", options, &problem)) << c.reasonHas;
        EXPECT_NE(problem.find(c.reasonHas), std::string::npos) << problem;
    }
    MqttOptions options;
    EXPECT_TRUE(ResolveMqtt({"mqtts://broker", "", ca, ""}, nullptr, "pc", options, nullptr));
    EXPECT_EQ(options.caFile, ca);
}

}  // namespace
}  // namespace korva
