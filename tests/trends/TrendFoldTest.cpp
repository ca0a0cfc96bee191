// Folding in the trends' store: entries that come faster than one per period (give or take one)
// fold into the newest entry, which keeps the newest readings, their lowest and highest, the
// newest mode and any error mark; regular polls keep an entry each; a flood adds an entry per
// period and leaves the day before it in the ring.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/trends/TrendTestSamples.h"
#include "trends/TrendReduction.h"
#include "trends/TrendStore.h"
#include "trends/TrendTexts.h"

namespace korva {
namespace {

using testing::Entry;
using testing::Report;

constexpr float x = NAN;
// Round periods, so that the cases read easily: reports 1 s, error answers 5 s.
constexpr TrendFolding kFolding{1000, 5000};

// What an entry of the store should be; NLO stands for the readings (its value and range).
struct Expected {
    double seconds;
    EntryKind kind;
    int reports = 1;
    bool marked = false;
    float nlo = x;
    float low = x;
    float high = x;
    int mode = static_cast<int>(HeadMode::Run);
};

struct FoldCase {
    const char* name;
    std::vector<TrendSample> entries;
    std::vector<Expected> store;
};

TrendSample Nlo(double seconds, float nlo, std::optional<HeadMode> mode = HeadMode::Run) {
    return Report(seconds, {250, 1.8f, 24.5f, 30.5f, nlo}, mode);
}

bool SameReading(float a, float b) {
    return std::isnan(a) ? std::isnan(b) : a == b;
}

TEST(TrendFoldTest, EntriesBeyondTheRateFoldIntoTheNewestAndKeepWhatMatters) {
    const EntryKind R = EntryKind::Report;
    const EntryKind M = EntryKind::ErrorAnswer;
    const EntryKind S = EntryKind::StatusError;
    const EntryKind L = EntryKind::Lost;
    const int sleep = static_cast<int>(HeadMode::Sleep);
    const int off = static_cast<int>(HeadMode::Off);
    const FoldCase cases[] = {
        {"regular polls keep an entry each",
         {Nlo(0, 25), Nlo(1, 25.1f), Nlo(2, 25.2f), Nlo(3, 25.3f)},
         {{0, R, 1, false, 25, 25, 25},
          {1, R, 1, false, 25.1f, 25.1f, 25.1f},
          {2, R, 1, false, 25.2f, 25.2f, 25.2f},
          {3, R, 1, false, 25.3f, 25.3f, 25.3f}}},
        // A poll answered 0.7 s late and the next one on time: both kept.
        {"a late poll and the next on time both stay",
         {Nlo(0, 25), Nlo(1, 25), Nlo(2.7, 26), Nlo(3, 27), Nlo(4, 28)},
         {{0, R, 1, false, 25, 25, 25},
          {1, R, 1, false, 25, 25, 25},
          {2.7, R, 1, false, 26, 26, 26},
          {3, R, 1, false, 27, 27, 27},
          {4, R, 1, false, 28, 28, 28}}},
        // After the allowance, the next entry is due a whole period after the first.
        {"a report 1 ms before the period folds, one on it does not",
         {Nlo(0, 25), Nlo(0, 26), Nlo(0.999, 24), Nlo(1, 23)},
         {{0, R, 1, false, 25, 25, 25},
          {0, R, 2, false, 24, 24, 26},
          {1, R, 1, false, 23, 23, 23}}},
        {"a fold keeps the newest reading with the lowest and the highest",
         {Nlo(0, 25), Nlo(0, 25), Nlo(0.1, 31), Nlo(0.2, -4), Nlo(0.3, 25.5f)},
         {{0, R, 1, false, 25, 25, 25}, {0, R, 4, false, 25.5f, -4, 31}}},
        // An unreadable value is no zero: it changes neither the reading nor its range.
        {"an unreadable reading leaves the fold as it was",
         {Nlo(0, 25), Nlo(0, 26), Nlo(0.1, x), Nlo(0.2, 27), Nlo(0.3, x)},
         {{0, R, 1, false, 25, 25, 25}, {0, R, 4, false, 27, 26, 27}}},
        {"a fold of unreadable readings has none",
         {Nlo(0, 25), Nlo(0, x), Nlo(0.5, x)},
         {{0, R, 1, false, 25, 25, 25}, {0, R, 2, false, x, x, x}}},
        // A report whose mode the panel does not know has no readings either; it changes nothing.
        {"the newest mode the head named wins",
         {Nlo(0, 25), Nlo(0, 25, HeadMode::Sleep), Nlo(0.3, 25, HeadMode::Run),
          Nlo(0.6, 25, HeadMode::Off), Report(0.9, {}, std::nullopt)},
         {{0, R, 1, false, 25, 25, 25}, {0, R, 4, false, 25, 25, 25, off}}},
        {"a mode change folded away still shows in the newest mode",
         {Nlo(0, 25, HeadMode::Sleep), Nlo(0, 25, HeadMode::Sleep), Nlo(0.5, 25, HeadMode::Run)},
         {{0, R, 1, false, 25, 25, 25, sleep}, {0, R, 2, false, 25, 25, 25}}},
        // Error answers have their own rate: the first ones are entries; the reports folded
        // after one keep its mark.
        {"an error answer amid a flood of reports is kept as a mark",
         {Nlo(0, 25), Nlo(0, 25), Entry(0.2, M), Nlo(0.3, 26), Nlo(0.5, 27)},
         {{0, R, 1, false, 25, 25, 25},
          {0, R, 1, false, 25, 25, 25},
          {0.2, R, 2, true, 27, 26, 27}}},
        {"error answers beyond one per 5 s mark the newest entry",
         {Nlo(0, 25), Entry(0.01, M), Entry(0.02, M), Entry(0.03, M), Nlo(1, 26), Entry(1.1, M)},
         {{0, R, 1, false, 25, 25, 25},
          {0.01, M, 1, false},
          {0.02, M, 1, false},
          {1, R, 1, true, 26, 26, 26}}},
        // A "?STAT ERROR" between quick reports: too short a gap to keep, but not its mark.
        {"a status error folded into a report marks it",
         {Nlo(0, 25), Nlo(0, 25), Entry(0.3, S), Nlo(0.6, 26), Nlo(1, 27)},
         {{0, R, 1, false, 25, 25, 25}, {0, R, 2, true, 26, 25, 26}, {1, R, 1, false, 27, 27, 27}}},
        {"status errors fold into one gap until a report",
         {Entry(0, S), Entry(0, S), Entry(0.5, S), Entry(1, S), Nlo(1.1, 25)},
         {{0, S, 1, false}, {0, S, 1, false}, {1, R, 1, true, 25, 25, 25}}},
        // Whatever the rate, the head's loss is an entry, and a report after it starts anew.
        {"a loss is never folded, nor is anything folded into it",
         {Nlo(0, 25), Nlo(0, 25), Entry(0.1, L), Entry(0.2, L), Nlo(0.3, 26), Nlo(0.4, 27)},
         {{0, R, 1, false, 25, 25, 25},
          {0, R, 1, false, 25, 25, 25},
          {0.1, L, 1, false},
          {0.2, L, 1, false},
          {0.3, R, 2, false, 27, 26, 27}}},
        {"a clock set back starts afresh",
         {Nlo(10, 25), Nlo(10, 25), Nlo(10.5, 26), Nlo(5, 27), Nlo(5, 28)},
         {{10, R, 1, false, 25, 25, 25},
          {10, R, 2, false, 26, 25, 26},
          {5, R, 1, false, 27, 27, 27},
          {5, R, 1, false, 28, 28, 28}}},
    };
    for (const FoldCase& c : cases) {
        SCOPED_TRACE(c.name);
        TrendStore store(16, kFolding);
        for (const TrendSample& entry : c.entries) store.Add(entry);
        EXPECT_EQ(store.Revision(), c.entries.size()) << "every entry is a change";
        ASSERT_EQ(store.Size(), c.store.size());
        for (std::size_t i = 0; i < store.Size(); ++i) {
            SCOPED_TRACE(i);
            const TrendSample& s = store[i];
            const Expected& e = c.store[i];
            EXPECT_EQ(s.time, static_cast<std::int64_t>(std::llround(e.seconds * 1000)));
            EXPECT_EQ(s.kind, e.kind);
            EXPECT_EQ(s.marked, e.marked);
            if (s.kind != EntryKind::Report) continue;
            EXPECT_EQ(s.reports, e.reports);
            EXPECT_EQ(s.mode, e.mode);
            const ReadingRange range = store.Range(i, Quantity::Nlo);
            EXPECT_TRUE(SameReading(s.values[static_cast<std::size_t>(Quantity::Nlo)], e.nlo))
                << s.values[static_cast<std::size_t>(Quantity::Nlo)];
            EXPECT_TRUE(SameReading(range.low, e.low)) << range.low;
            EXPECT_TRUE(SameReading(range.high, e.high)) << range.high;
            // The other readings were the same in every report.
            EXPECT_EQ(s.Value(Quantity::Power), 250.0f);
            EXPECT_EQ(store.Range(i, Quantity::Power).high, 250.0f);
        }
    }
}

TEST(TrendFoldTest, WithoutAPeriodNothingFolds) {
    TrendStore store(8);
    for (int i = 0; i < 5; ++i) store.Add(Nlo(0, 25));
    EXPECT_EQ(store.Size(), 5u);
}

// A day of polls, then a flood of N reports over T seconds: at most T/period + 2 entries (the
// allowance of one period), each with the range of what it stands for, and the day still there.
TEST(TrendFoldTest, AFloodAddsAnEntryPerPeriodAndTheDayBeforeItSurvives) {
    TrendStore store(TrendStore::kCapacity, kPanelFolding);
    const std::int64_t poll = kTrendPollPeriodMs;
    const int day = 78546;  // 24 h of polls at 1.1 s
    for (int i = 0; i < day; ++i) store.Add(Nlo(i * 1.1, 25));
    ASSERT_EQ(store.Size(), static_cast<std::size_t>(day));
    const std::int64_t firstOfDay = store[0].time;

    // An hour at 100 reports a second, the NLO going up and down by a degree.
    const std::int64_t floodStart = day * poll;
    const std::int64_t floodMs = 3600 * 1000;
    const int perSecond = 100;
    const std::int64_t count = floodMs / 1000 * perSecond;
    for (std::int64_t k = 0; k < count; ++k) {
        TrendSample s = Nlo(0, k % 2 == 0 ? 24.5f : 25.5f);
        s.time = floodStart + k * 1000 / perSecond;
        store.Add(s);
    }
    const std::size_t added = store.Size() - static_cast<std::size_t>(day);
    std::printf("[figure] %lld reports in 3600 s became %zu entries\n",
                static_cast<long long>(count), added);
    EXPECT_LE(added, static_cast<std::size_t>(floodMs / poll + 2));
    EXPECT_GE(added, static_cast<std::size_t>(floodMs / poll));
    EXPECT_EQ(store[0].time, firstOfDay) << "the day before the flood is all there";
    std::size_t folded = 0;
    for (std::size_t i = static_cast<std::size_t>(day); i < store.Size(); ++i) {
        folded += store[i].reports;
        const ReadingRange range = store.Range(i, Quantity::Nlo);
        if (store[i].reports < 2) continue;
        EXPECT_EQ(range.low, 24.5f) << i;
        EXPECT_EQ(range.high, 25.5f) << i;
    }
    // Every report is counted in its entry (110 to a period, below the count's cap of 255).
    EXPECT_EQ(folded, static_cast<std::size_t>(count));

    // A whole day of flooding still fits beside the day before it is pushed out: the ring
    // holds at least a day of entries at one per period.
    TrendStore flooded(TrendStore::kCapacity, kPanelFolding);
    for (std::int64_t t = 0; t < 86400 * 1000; t += 10) flooded.Add(Nlo(t / 1000.0, 25));
    EXPECT_LE(flooded.Size(), static_cast<std::size_t>(86400 * 1000 / poll + 2));
    EXPECT_EQ(flooded[0].time, 0);
}

TEST(TrendFoldTest, AFoldedReportDrawsItsRangeAndReadsItOut) {
    TrendStore store(16, kFolding);
    store.Add(Nlo(0, 25));
    store.Add(Nlo(0, 25));
    store.Add(Entry(0.1, EntryKind::ErrorAnswer));
    store.Add(Nlo(0.2, 27));  // takes the error answer's entry, with its mark
    store.Add(Nlo(0.4, 23));
    store.Add(Nlo(10, 24));
    ASSERT_EQ(store.Size(), 4u);

    // Eleven seconds in eleven columns: the folded report spans 23 to 27 in its column, the
    // plain one its reading only, and the folded error answer is a mark.
    TrendReduction reduction;
    reduction.Reduce(store, {0, 11000, 11});
    const ColumnRange& folded = reduction.Range(Quantity::Nlo, 0);
    EXPECT_EQ(folded.min, 23.0f);
    EXPECT_EQ(folded.max, 27.0f);
    EXPECT_EQ(folded.last, 23.0f);
    EXPECT_TRUE(reduction.Back(0).mark);
    EXPECT_FALSE(reduction.Back(10).mark);
    EXPECT_EQ(reduction.Range(Quantity::Nlo, 10).min, 24.0f);
    EXPECT_EQ(reduction.Range(Quantity::Nlo, 10).max, 24.0f);
    EXPECT_EQ(reduction.Maximum(Quantity::Nlo), 27.0f);
    EXPECT_EQ(reduction.Minimum(Quantity::Nlo), 23.0f);

    const std::string degrees =
        "\xB0"
        "C";
    const std::string others = ": Power 250 W, Current Diode 1.8 A, Temp. Diode 24.5 " + degrees +
                               ", Heat Sink 30.5 " + degrees + ", NLO ";
    EXPECT_EQ(CursorReadout(store, 2, 0), "00:00:00 RUN, 2 reports" + others + "23.0 " + degrees +
                                              " (23.0 to 27.0); error answer from the head");
    EXPECT_EQ(CursorReadout(store, 3, 0), "00:00:10 RUN" + others + "24.0 " + degrees);
}

}  // namespace
}  // namespace korva
