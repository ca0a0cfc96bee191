// The alarm rules as tables: each case a sequence of what a head reports, at which time, and
// the book's changes each step must cause (none where a repeated report must not raise again).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "alarms/AlarmBook.h"
#include "alarms/AlarmWatch.h"

namespace korva {
namespace {

// One row of a rule table. The test sets the clock to atMs, applies change, evaluates, and
// compares the events the book sent during that step with events, in order. An empty list asserts
// that nothing was raised or cleared.
struct Step {
    // Milliseconds on the watch's clock. Steps are listed in rising order, because a pending tick
    // runs only once a later step's time reaches it.
    std::int64_t atMs;
    // Each change builds on the inputs left by every earlier step, so a case describes only what
    // differs.
    std::function<void(AlarmInputs&)> change;  // applied to the inputs of the step before
    std::vector<std::string> events;           // "raised TEXT", "cleared TEXT"
};

struct RuleCase {
    // Used as the gtest name suffix by the instantiation, so each case needs a distinct name made
    // only of letters and digits.
    const char* name;
    std::vector<Step> steps;
};

// Baseline inputs: started, online, in standby, with key switch and interlock on and every reading
// below the default limits. The test asserts that evaluating these raises nothing.
AlarmInputs OnlineInStandby() {
    AlarmInputs in;
    in.started = true;
    in.online = true;
    in.stateLine = "online";
    in.diode = 25.0f;
    in.heatSink = 30.0f;
    in.nlo = 25.0f;
    in.mode = HeadMode::Standby;
    in.keySwitchOn = true;
    in.interlockOn = true;
    return in;
}

// A head that no longer answers. Every reading becomes nullopt, so no limit alarm can be raised or
// cleared from it. Faults are left as they are, which is why the ended case clears them itself.
void GoSilent(AlarmInputs& in) {
    in.online = false;
    in.stateLine = kNotRespondingText;
    in.diode = in.heatSink = in.nlo = std::nullopt;
    in.mode = std::nullopt;
    in.keySwitchOn = in.interlockOn = std::nullopt;
}

// These numbers must equal the diode and heat-sink limits in the default AlarmLimits{} the tests
// use. A reading of exactly 35.0 raises nothing; only 35.1 does.
const std::string kDiodeAbove = LimitText(LimitPart::Diode, 35);
const std::string kHeatSinkAbove = LimitText(LimitPart::HeatSink, 45);

// Silence timing example from ShortSilence: silent at 0, back at 6000 (under ten seconds), silent
// again at 7000. The alarm comes at 17000 rather than 10000 because the count restarts.
std::vector<RuleCase> Cases() {
    return {
        {"FaultRaisedOnceClearedRaisedAgain",
         {{0,
           [](AlarmInputs& in) { in.faults = {"Diode: no current"}; },
           {"raised Diode: no current"}},
          {1000, [](AlarmInputs&) {}, {}},
          {2000,
           [](AlarmInputs& in) { in.faults.push_back("Heat Sink: overtemperature"); },
           {"raised Heat Sink: overtemperature"}},
          {3000,
           [](AlarmInputs& in) { in.faults = {"Heat Sink: overtemperature"}; },
           {"cleared Diode: no current"}},
          {4000,
           [](AlarmInputs& in) { in.faults = {"Diode: no current"}; },
           {"cleared Heat Sink: overtemperature", "raised Diode: no current"}}}},
        {"TemperatureAboveLimitOnlyAboveIt",
         {{0, [](AlarmInputs& in) { in.diode = 35.0f; }, {}},
          {1000, [](AlarmInputs& in) { in.diode = 35.1f; }, {"raised " + kDiodeAbove}},
          {2000, [](AlarmInputs& in) { in.diode = 36.0f; }, {}},
          {3000, [](AlarmInputs& in) { in.diode = 34.0f; }, {"cleared " + kDiodeAbove}},
          {4000, [](AlarmInputs& in) { in.diode = 40.0f; }, {"raised " + kDiodeAbove}}}},
        {"UnreadableValuesNeitherRaiseNorClear",
         {{0, [](AlarmInputs& in) { in.heatSink = 50.0f; }, {"raised " + kHeatSinkAbove}},
          {1000, [](AlarmInputs& in) { in.heatSink = std::nullopt; }, {}},
          {2000, [](AlarmInputs& in) { in.heatSink = 44.0f; }, {"cleared " + kHeatSinkAbove}},
          {3000, [](AlarmInputs& in) { in.heatSink = std::nullopt; }, {}},
          {4000, [](AlarmInputs& in) { in.heatSink = 44.5f; }, {}}}},
        {"SilentHeadAfterTenSecondsNamedAsItsStateLine",
         {{0, GoSilent, {}},
          {9999, [](AlarmInputs&) {}, {}},
          {10000, [](AlarmInputs&) {}, {"raised Laser not responding!"}},
          // The state line changes while it is silent; the alarm keeps its name.
          {15000, [](AlarmInputs& in) { in.stateLine = "Try to connect ..."; }, {}},
          {16000,
           [](AlarmInputs& in) { in = OnlineInStandby(); },
           {"cleared Laser not responding!"}}}},
        {"ShortSilenceIsNoAlarmAndTheTimeStartsAgain",
         {{0, GoSilent, {}},
          {6000, [](AlarmInputs& in) { in = OnlineInStandby(); }, {}},
          {7000, GoSilent, {}},
          {16999, [](AlarmInputs&) {}, {}},
          {17000, [](AlarmInputs&) {}, {"raised Laser not responding!"}}}},
        {"OfflineWhenTheLinkIsMissing",
         {{0,
           [](AlarmInputs& in) {
               // With this state line the table expects the alarm text "offline" after ten
               // seconds, not the state line itself.
               GoSilent(in);
               in.stateLine = "COM-Port '/dev/ttyUSB0' not available!";
           },
           {}},
          {10000, [](AlarmInputs&) {}, {"raised offline"}},
          {11000, [](AlarmInputs& in) { in.online = true; }, {"cleared offline"}}}},
        {"NeverConnectedTerminalAndUnsupportedAreNotSilence",
         {{0,
           [](AlarmInputs& in) {
               GoSilent(in);
               // Never started: the table expects no silence alarm here, even across 20 s.
               in.started = false;
           },
           {}},
          {20000,
           [](AlarmInputs& in) {
               // A terminal head also stays quiet for another 20 s of silence.
               in.terminal = true;
               in.started = true;
           },
           {}},
          {40000,
           [](AlarmInputs& in) {
               in.terminal = false;
               // Only notSupported raises, and it clears as soon as the baseline inputs return.
               in.notSupported = true;
           },
           {"raised device not supported!"}},
          {60000,
           [](AlarmInputs& in) { in = OnlineInStandby(); },
           {"cleared device not supported!"}}}},
        {"KeySwitchAndInterlockOnlyWhileAskedToEmit",
         {{0, [](AlarmInputs& in) { in.keySwitchOn = false; }, {}},
          {1000,
           [](AlarmInputs& in) { in.mode = HeadMode::Run; },
           {std::string("raised ") + kKeySwitchText}},
          {2000,
           [](AlarmInputs& in) { in.interlockOn = false; },
           {std::string("raised ") + kInterlockText}},
          {3000,
           [](AlarmInputs& in) { in.mode = HeadMode::Standby; },
           {std::string("cleared ") + kKeySwitchText, std::string("cleared ") + kInterlockText}}}},
        {"EndedHeadChangesNothing",
         {{0,
           [](AlarmInputs& in) { in.faults = {"Diode: no current"}; },
           {"raised Diode: no current"}},
          {1000,
           [](AlarmInputs& in) {
               GoSilent(in);
               in.faults.clear();
               // Once ended, the head causes nothing: the fault is not cleared and no silence
               // alarm comes at 30000.
               in.ended = true;
           },
           {}},
          {30000, [](AlarmInputs&) {}, {}}}},
    };
}

class AlarmRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(AlarmRules, RaiseAndClearAsTheHeadReports) {
    // The fake clock read by the watch's lambda; the loop sets it before every Tick and Evaluate.
    std::int64_t now = 0;
    AlarmBook book;
    std::vector<std::string> events;
    book.AddListener([&](const AlarmEvent& event) {
        // Every event must carry the head name given to the watch.
        EXPECT_EQ(event.head, "Stage left");
        events.push_back(std::string(ChangeWord(event.change)) + " " + event.text);
    });
    AlarmWatch watch("Stage left", book, AlarmLimits{}, [&] { return now; });
    AlarmInputs in = OnlineInStandby();
    // The baseline must cause nothing, so each step's events come only from the case's own
    // changes.
    watch.Evaluate(in);
    ASSERT_TRUE(events.empty());
    // Absolute time of the tick the watch last asked for, computed as now plus the delay it
    // returned; nullopt means no tick is pending.
    std::optional<std::int64_t> tickAt;
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE("at " + std::to_string(step.atMs) + " ms");
        // Events from this index onward are what this step caused, including anything raised by a
        // tick that ran first.
        const std::size_t before = events.size();
        // A tick asked for by this step's time comes first, as the event loop would run it;
        // what it raises counts for the step.
        if (tickAt && *tickAt <= step.atMs) {
            // The tick runs at its own due time, not at the step's time. For example, silence at 0
            // asks for a tick at kSilentAlarmMs, so a step at 9999 leaves it pending.
            now = *tickAt;
            const auto next = watch.Tick();
            // At most one tick runs per step.
            tickAt = next ? std::optional<std::int64_t>(now + *next) : std::nullopt;
        }
        now = step.atMs;
        step.change(in);
        const auto next = watch.Evaluate(in);
        // Evaluate's answer replaces any delay the tick returned, so tickAt always holds the
        // latest request.
        tickAt = next ? std::optional<std::int64_t>(now + *next) : std::nullopt;
        // Copies only this step's tail of events for the comparison.
        const std::vector<std::string> caused(events.begin() + static_cast<std::ptrdiff_t>(before),
                                              events.end());
        EXPECT_EQ(caused, step.events);
    }
}

// Cases() is copied into the parameters, and each test is named after its case.
INSTANTIATE_TEST_SUITE_P(Table, AlarmRules, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AlarmWatchTimer, AsksForTheTickThatRaisesTheSilentHead) {
    std::int64_t now = 0;
    AlarmBook book;
    AlarmWatch watch("h", book, AlarmLimits{}, [&] { return now; });
    AlarmInputs in = OnlineInStandby();
    // Online in standby needs no timer.
    EXPECT_EQ(watch.Evaluate(in), std::nullopt);
    GoSilent(in);
    // Going silent asks for a tick one full kSilentAlarmMs later.
    EXPECT_EQ(watch.Evaluate(in), kSilentAlarmMs);
    now = 4000;
    // A tick at 4000 asks only for the remainder, kSilentAlarmMs - 4000.
    EXPECT_EQ(watch.Tick(), kSilentAlarmMs - 4000);
    now = kSilentAlarmMs;
    // A tick at exactly kSilentAlarmMs raises the alarm and asks for no further tick.
    EXPECT_EQ(watch.Tick(), std::nullopt);
    EXPECT_TRUE(book.IsActive("h", kNotRespondingText));
}

TEST(AlarmLimitsEdited, OldLimitsAlarmClearedAndTheLastReadingHeldAgainstTheNew) {
    AlarmBook book;
    std::vector<std::string> events;
    book.AddListener([&](const AlarmEvent& event) {
        events.push_back(std::string(ChangeWord(event.change)) + " " + event.text);
    });
    AlarmWatch watch("h", book, AlarmLimits{}, [] { return std::int64_t{0}; });
    AlarmInputs in = OnlineInStandby();
    // 37 is above the default diode limit of 35, so this evaluation raises.
    in.diode = 37.0f;
    watch.Evaluate(in);
    ASSERT_EQ(events, std::vector<std::string>{"raised " + kDiodeAbove});

    // Raised: still above the lower limit, under its new name.
    watch.SetLimits({36.5f, 45.0f, 35.0f});
    EXPECT_EQ(events, (std::vector<std::string>{"raised " + kDiodeAbove, "cleared " + kDiodeAbove,
                                                "raised Diode temperature above 36.5 \xB0"
                                                "C"}));
    // Above the reading: cleared, though the head has not reported since.
    events.clear();
    // An unreadable report keeps 37 as the last reading, and 37 under the new limit of 40 clears
    // the alarm.
    in.diode = std::nullopt;
    watch.Evaluate(in);
    watch.SetLimits({40.0f, 45.0f, 35.0f});
    EXPECT_EQ(events, std::vector<std::string>{"cleared Diode temperature above 36.5 \xB0"
                                               "C"});
    // And the new limit rules the next report.
    events.clear();
    // 39 is under 40 and raises nothing; only 41 raises.
    in.diode = 39.0f;
    watch.Evaluate(in);
    in.diode = 41.0f;
    watch.Evaluate(in);
    EXPECT_EQ(events, std::vector<std::string>{"raised Diode temperature above 40 \xB0"
                                               "C"});
    // The heat sink was never above either: nothing for it.
    watch.SetLimits({40.0f, 20.0f, 35.0f});
    EXPECT_EQ(events.back(),
              "raised Heat sink temperature above 20 \xB0"
              "C");
}

TEST(AlarmBookOrder, ActiveUnacknowledgedFirstNewestFirstAndAcknowledgeOnce) {
    int second = 0;
    AlarmBook book(
        [&] { return std::chrono::system_clock::time_point(std::chrono::seconds(second++)); });
    std::vector<std::string> events;
    book.AddListener([&](const AlarmEvent& event) {
        events.push_back(std::string(ChangeWord(event.change)) + " " + event.head + " " +
                         event.text);
    });
    book.Raise("a", "one", true);
    book.Raise("b", "two", false);
    book.Raise("a", "three", false);
    // Raising an already active text returns false and notifies nobody; the event list below has
    // no duplicate.
    EXPECT_FALSE(book.Raise("a", "one", true));  // active already
    // Rows() keeps raise order: "one" is at index 0 and "two" at index 1.
    const int two = book.Rows()[1].id;
    const int one = book.Rows()[0].id;
    EXPECT_TRUE(book.Acknowledge(two));
    EXPECT_FALSE(book.Acknowledge(two));
    EXPECT_TRUE(book.Clear("a", "three"));
    EXPECT_FALSE(book.Clear("a", "three"));
    std::vector<std::string> shown;
    // Showing order puts active unacknowledged rows first, then the rest newest first, so cleared
    // "three" comes before acknowledged "two".
    for (const AlarmRow* row : book.InShowingOrder())
        shown.push_back(row->text + " " + StateWord(row->State()));
    EXPECT_EQ(shown, (std::vector<std::string>{"one active", "three cleared", "two acknowledged"}));
    EXPECT_EQ(book.ActiveTexts("a"), std::vector<std::string>{"one"});
    // Raised again after the clear: a row of its own.
    EXPECT_TRUE(book.Raise("a", "three", false));
    EXPECT_EQ(book.Rows().size(), 4u);
    EXPECT_TRUE(book.Acknowledge(one));
    EXPECT_EQ(events, (std::vector<std::string>{"raised a one", "raised b two", "raised a three",
                                                "acknowledged b two", "cleared a three",
                                                "raised a three", "acknowledged a one"}));
}

TEST(AlarmBookBound, CleansOldestClearedRowsKeepsActiveOnes) {
    // A book bounded to three rows.
    AlarmBook book(std::chrono::system_clock::now, 3);
    book.Raise("h", "stays", true);
    // Ten raise-and-clear rounds push the book past its bound. The oldest cleared rows are
    // dropped, while the still active "stays" remains at the front.
    for (int i = 0; i < 10; ++i) {
        book.Raise("h", "flap", false);
        book.Clear("h", "flap");
    }
    ASSERT_EQ(book.Rows().size(), 3u);
    EXPECT_EQ(book.Rows().front().text, "stays");
    EXPECT_TRUE(book.Rows().front().IsActive());
    // A listener that stops listening while it is told does not stop the others.
    int told = 0;
    int first = 0;
    // first is captured by reference and assigned before any event, so the listener removes itself
    // on its first call.
    first = book.AddListener([&](const AlarmEvent&) { book.RemoveListener(first); });
    book.AddListener([&](const AlarmEvent&) { ++told; });
    book.Raise("h", "x", false);
    book.Raise("h", "y", false);
    // The second listener hears both raises even though the first removed itself during the first
    // one.
    EXPECT_EQ(told, 2);
}

}  // namespace
}  // namespace korva
