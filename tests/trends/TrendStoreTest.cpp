// The trends' store and how status replies become its entries: a ring of fixed size that drops
// the oldest, and readings that are a gap, never a zero, when they cannot be read.
#include <gtest/gtest.h>

#include <vector>

#include "tests/trends/TrendTestSamples.h"
#include "trends/StatusSample.h"
#include "trends/TrendFeed.h"
#include "trends/TrendStore.h"

namespace korva {
namespace {

using testing::Entry;
using testing::Report;

std::vector<std::int64_t> Times(const TrendStore& store) {
    std::vector<std::int64_t> times;
    for (std::size_t i = 0; i < store.Size(); ++i) times.push_back(store[i].time);
    return times;
}

TEST(TrendStoreTest, WrapsAroundDroppingTheOldestAndFindsMomentsAcrossTheSeam) {
    TrendStore store(4);
    EXPECT_TRUE(store.Empty());
    EXPECT_EQ(store.FirstAtOrAfter(0), 0u);
    for (int t = 1; t <= 3; ++t) store.Add(Report(t, {}));
    EXPECT_EQ(Times(store), (std::vector<std::int64_t>{1000, 2000, 3000}));
    for (int t = 4; t <= 10; ++t) store.Add(Report(t, {}));
    // Full: the four newest, oldest first, though the ring's start is now in its middle.
    EXPECT_EQ(Times(store), (std::vector<std::int64_t>{7000, 8000, 9000, 10000}));
    EXPECT_EQ(store.Newest().time, 10000);
    EXPECT_EQ(store.Capacity(), 4u);
    EXPECT_EQ(store.Revision(), 10u);

    struct Case {
        std::int64_t time;
        std::size_t index;
    };
    for (const Case& c :
         {Case{0, 0}, Case{7000, 0}, Case{7001, 1}, Case{9000, 2}, Case{10000, 3}, Case{10001, 4}})
        EXPECT_EQ(store.FirstAtOrAfter(c.time), c.index) << c.time;

    store.Clear();
    EXPECT_TRUE(store.Empty());
    store.Add(Report(11, {}));
    EXPECT_EQ(Times(store), (std::vector<std::int64_t>{11000}));
}

// Readings in Quantity order: power, diode current, diode temperature, heat sink, NLO.
struct ReplyCase {
    const char* line;
    bool taken;
    EntryKind kind;
    int mode;  // HeadMode, -1 none
    std::vector<float> values;
};

TEST(StatusSampleTest, StatusRepliesBecomeSamplesByTheStatusPagesRules) {
    const float x = NAN;
    const ReplyCase cases[] = {
        {"?STAT MDRN KYON ILOF PW100 NT25.0 DT24.5 DC01.8 HT31.2 ACK",
         true,
         EntryKind::Report,
         static_cast<int>(HeadMode::Run),
         {100, 1.8f, 24.5f, 31.2f, 25.0f}},
        {"?STAT MDSL KYOF ILON PW000 NT-3.5 DT24.5 DC00.0 HT31.2 ACK",
         true,
         EntryKind::Report,
         static_cast<int>(HeadMode::Sleep),
         {0, 0, 24.5f, 31.2f, -3.5f}},
        // An unreadable reading is a gap in its own series only.
        {"?STAT MDRN KYON ILON PW1?0 NT25.0 DT24.5 DC01.8 HT ACK",
         true,
         EntryKind::Report,
         static_cast<int>(HeadMode::Run),
         {x, 1.8f, 24.5f, x, 25.0f}},
        // The page stops at a misnamed token; so do the trends.
        {"?STAT MDOF KYON ILON PW100 DT25.0 DT24.5 DC01.8 HT31.2 ACK",
         true,
         EntryKind::Report,
         static_cast<int>(HeadMode::Off),
         {100, x, x, x, x}},
        // A malformed interlock token: the mode counts, no reading is read.
        {"?STAT MDTC KYON IXON PW100 NT25.0 DT24.5 DC01.8 HT31.2 ACK",
         true,
         EntryKind::Report,
         static_cast<int>(HeadMode::Adjusting),
         {x, x, x, x, x}},
        // An unknown mode is a report with no mode and no readings.
        {"?STAT MDXX KYON ILON PW100 NT25.0 DT24.5 DC01.8 HT31.2 ACK",
         true,
         EntryKind::Report,
         -1,
         {x, x, x, x, x}},
        {"?STAT ERROR", true, EntryKind::StatusError, -1, {x, x, x, x, x}},
        // Not taken: no ACK, no mode token, or not a status report at all.
        {"?STAT MDRN KYON ILON PW100 NT25.0 DT24.5 DC01.8 HT31.2", false, {}, -1, {}},
        {"?STAT ERROR ACK", false, {}, -1, {}},
        {"?WORK B3600 T59 L7199 P0 ACK", false, {}, -1, {}},
        {"?LEV L60 M ACK", false, {}, -1, {}},
        {"", false, {}, -1, {}},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.line);
        const auto sample = SampleFromStatusReply(c.line, 1234);
        ASSERT_EQ(sample.has_value(), c.taken);
        if (!sample) continue;
        EXPECT_EQ(sample->time, 1234);
        EXPECT_EQ(sample->kind, c.kind);
        EXPECT_EQ(sample->mode, c.mode);
        for (int q = 0; q < kQuantities; ++q) {
            const auto value = sample->Value(static_cast<Quantity>(q));
            if (std::isnan(c.values[static_cast<std::size_t>(q)]))
                EXPECT_FALSE(value) << "quantity " << q;
            else
                EXPECT_EQ(value, c.values[static_cast<std::size_t>(q)]) << "quantity " << q;
        }
    }
}

TEST(TrendFeedTest, StampsEntriesByItsClockAndMarksEachLossOnce) {
    std::int64_t now = 5000;
    TrendFeed feed({[&] { return now; }, [](std::int64_t) { return 0; }});
    int heard = 0;
    feed.SetListener([&] { ++heard; });

    feed.OnStatusLost();  // nothing to end before the first report
    feed.OnStatusReply("?STAT MDRN KYON ILON PW100 NT25.0 DT24.5 DC01.8 HT31.2 ACK");
    now = 6100;
    feed.OnStatusReply("?WORK B3600 T59 L7199 P0 ACK");
    feed.OnErrorAnswer("?ERROR DI0012 TE0000 NL0000 HS0200 RT0000 WN ACK");
    feed.OnErrorAnswer("?ERROR DI0000 TE0000 NL0000 HS0000 RT0000 WN NE ACK");  // no fault
    now = 7200;
    feed.OnStatusLost();
    feed.OnStatusLost();  // the same loss, blanked again while reconnecting
    now = 9000;
    feed.OnStatusReply("?STAT ERROR");
    feed.OnStatusLost();

    const TrendStore& store = feed.Store();
    ASSERT_EQ(store.Size(), 5u);
    const EntryKind kinds[] = {EntryKind::Report, EntryKind::ErrorAnswer, EntryKind::Lost,
                               EntryKind::StatusError, EntryKind::Lost};
    const std::int64_t times[] = {5000, 6100, 7200, 9000, 9000};
    for (std::size_t i = 0; i < store.Size(); ++i) {
        EXPECT_EQ(store[i].kind, kinds[i]) << i;
        EXPECT_EQ(store[i].time, times[i]) << i;
    }
    EXPECT_EQ(heard, 5);
}

}  // namespace
}  // namespace korva
