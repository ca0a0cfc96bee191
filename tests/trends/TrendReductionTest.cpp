// The reduction for drawing: per pixel column the lowest and highest reading, so that a day keeps
// its one-report spikes; columns without a reading stay empty; lines join readings only where no
// gap lies between them; and behind the readings the mode, the gaps and the error marks.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/trends/TrendTestSamples.h"
#include "trends/TrendReduction.h"
#include "trends/TrendStore.h"

namespace korva {
namespace {

using testing::Entry;
using testing::Report;

constexpr float x = NAN;

TEST(TrendReductionTest, ADayInFewColumnsKeepsItsSpikes) {
    // 24 h at 1.1 s of a steady 25.0 with one report at 80 and one at -5 in the middle of the day.
    TrendStore store;
    const int reports = 78546;
    for (int i = 0; i < reports; ++i) {
        const float nlo = i == 40000 ? 80.0f : i == 40001 ? -5.0f : 25.0f;
        store.Add(Report(i * 1.1, {100, 1.8f, 24.5f, 31.2f, nlo}));
    }
    TrendReduction reduction;
    reduction.Reduce(store, {0, 86400000, 800});

    int spikeColumn = -1;
    int filled = 0;
    for (int c = 0; c < 800; ++c) {
        const ColumnRange& r = reduction.Range(Quantity::Nlo, c);
        if (r.Empty()) continue;
        ++filled;
        if (r.max == 80.0f) spikeColumn = c;
        if (c > 0 && !reduction.Range(Quantity::Nlo, c - 1).Empty()) {
            EXPECT_TRUE(r.joinsPrevious) << c;
        }
    }
    EXPECT_EQ(filled, 800);
    ASSERT_EQ(spikeColumn, reduction.Frame().ColumnOf(40000 * 1100));
    // Both spikes share one column of 108 s, and nothing in it is flattened.
    EXPECT_EQ(reduction.Range(Quantity::Nlo, spikeColumn).min, -5.0f);
    EXPECT_EQ(reduction.Range(Quantity::Power, spikeColumn).max, 100.0f);
    EXPECT_EQ(reduction.Maximum(Quantity::Nlo), 80.0f);
    EXPECT_EQ(reduction.Minimum(Quantity::Nlo), -5.0f);
    EXPECT_EQ(reduction.Latest(Quantity::Nlo), 25.0f);
}

TEST(TrendReductionTest, ColumnsBetweenReportsStayEmptyAndTheLineJoinsAcrossThem) {
    // Ten minutes in 800 columns: a report every 1.1 s lands in every column or so only.
    TrendStore store;
    for (int i = 0; i < 5; ++i) store.Add(Report(i * 1.1, {float(i), 1, 1, 1, 1}));
    TrendReduction reduction;
    reduction.Reduce(store, {0, 600000, 800});
    const int columns[] = {0, 1, 2, 4, 5};  // 1.1 s is 1.47 columns
    int previous = -1;
    for (int i = 0; i < 5; ++i) {
        const int c = reduction.Frame().ColumnOf(static_cast<std::int64_t>(i * 1100));
        EXPECT_EQ(c, columns[i]);
        const ColumnRange& r = reduction.Range(Quantity::Power, c);
        EXPECT_EQ(r.first, float(i));
        EXPECT_EQ(r.joinsPrevious, i > 0);
        for (int between = previous + 1; between < c; ++between)
            EXPECT_TRUE(reduction.Range(Quantity::Power, between).Empty()) << between;
        previous = c;
    }
    for (int c = 6; c < 800; ++c) ASSERT_TRUE(reduction.Range(Quantity::Power, c).Empty()) << c;
    // The mode reaches on to the frame's end: nothing said it stopped.
    EXPECT_EQ(reduction.Back(799).mode, static_cast<int>(HeadMode::Run));
    EXPECT_FALSE(reduction.Back(799).gap);
}

// One column per second over 10 s; each case is what the columns hold.
struct GapCase {
    const char* name;
    std::vector<TrendSample> entries;
    // Per column: whether the current (quantity 1) has a reading, and whether it joins the one
    // before; the background's gap and mark; the mode (-1 none).
    const char* current;  // '.' empty, 'o' a reading that starts a line, '-' one that joins
    const char* gaps;     // 'g' gap, '.' none
    const char* marks;    // '!' mark, '.' none
};

TEST(TrendReductionTest, GapsBreakTheLinesAndShowBehindThem) {
    const GapCase cases[] = {
        {"steady",
         {Report(0, {1, 1}), Report(1, {1, 1}), Report(2, {1, 1})},
         "o--.......",
         "..........",
         ".........."},
        {"an unreadable current breaks its own line only",
         {Report(0, {1, 1}), Report(1, {1, x}), Report(2, {1, 1}), Report(3, {1, 1})},
         "o.o-......",
         "..........",
         ".........."},
        {"the head stops answering and comes back",
         {Report(0, {1, 1}), Report(1, {1, 1}), Entry(2.5, EntryKind::Lost), Report(5, {1, 1}),
          Report(6, {1, 1})},
         "o-...o-...",
         "..ggg.....",
         ".........."},
        {"a status error answer is a gap with a mark",
         {Report(0, {1, 1}), Entry(1, EntryKind::StatusError), Report(2, {1, 1})},
         "o.o.......",
         ".g........",
         ".!........"},
        {"an error answer marks without a break",
         {Report(0, {1, 1}), Entry(1.5, EntryKind::ErrorAnswer), Report(2, {1, 1})},
         "o.-.......",
         "..........",
         ".!........"},
        {"the readings stopped for good: the gap runs to the frame's end",
         {Report(0, {1, 1}), Entry(1, EntryKind::Lost)},
         "o.........",
         ".ggggggggg",
         ".........."},
    };
    for (const GapCase& c : cases) {
        SCOPED_TRACE(c.name);
        TrendStore store;
        for (const TrendSample& e : c.entries) store.Add(e);
        TrendReduction reduction;
        reduction.Reduce(store, {0, 10000, 10});
        std::string current, gaps, marks;
        for (int col = 0; col < 10; ++col) {
            const ColumnRange& r = reduction.Range(Quantity::DiodeCurrent, col);
            current += r.Empty() ? '.' : r.joinsPrevious ? '-' : 'o';
            gaps += reduction.Back(col).gap ? 'g' : '.';
            marks += reduction.Back(col).mark ? '!' : '.';
        }
        EXPECT_EQ(current, c.current);
        EXPECT_EQ(gaps, c.gaps);
        EXPECT_EQ(marks, c.marks);
    }
}

TEST(TrendReductionTest, ModeBandsAndTheStateBeforeTheFrameCarryOn) {
    TrendStore store;
    store.Add(Report(0, {1}, HeadMode::Sleep));
    store.Add(Report(30, {2}, HeadMode::Run));
    store.Add(Report(35, {3}, std::nullopt));  // a report that named no known mode
    store.Add(Report(41, {4}, HeadMode::Error));
    store.Add(Entry(44, EntryKind::Lost));
    TrendReduction reduction;
    // From 20 s to 50 s in 10 columns of 3 s: the frame starts in the SL report's band.
    reduction.Reduce(store, {20000, 50000, 10});
    std::string modes;
    for (int c = 0; c < 10; ++c) {
        const int m = reduction.Back(c).mode;
        modes += m < 0 ? '.' : "OBSRTE"[m];
    }
    EXPECT_EQ(modes, "SSSRR..EE.");
    // The gap from 44 s: the Error band ends in its column, as the head's mode is not known then.
    EXPECT_TRUE(reduction.Back(8).gap);
    EXPECT_TRUE(reduction.Back(9).gap);
    EXPECT_FALSE(reduction.Back(7).gap);
    // Readings before the frame are not in its range, and the line starts anew inside it.
    EXPECT_EQ(reduction.Minimum(Quantity::Power), 2.0f);
    EXPECT_FALSE(reduction.Range(Quantity::Power, 3).joinsPrevious);
    // The readings stopped after the newest report: no latest reading, the range stays.
    EXPECT_FALSE(reduction.Latest(Quantity::Power));
    EXPECT_EQ(reduction.Maximum(Quantity::Power), 4.0f);
}

TEST(TrendReductionTest, AnEmptyStoreOrNoColumnsGiveNothing) {
    TrendStore store;
    TrendReduction reduction;
    reduction.Reduce(store, {0, 60000, 100});
    for (int c = 0; c < 100; ++c) {
        EXPECT_TRUE(reduction.Range(Quantity::Power, c).Empty());
        EXPECT_EQ(reduction.Back(c).mode, -1);
        EXPECT_FALSE(reduction.Back(c).gap);
    }
    EXPECT_FALSE(reduction.Minimum(Quantity::Power));
    store.Add(Report(1, {1}));
    reduction.Reduce(store, {0, 60000, 0});
    EXPECT_EQ(reduction.Frame().columns, 0);
    EXPECT_FALSE(reduction.Latest(Quantity::Power));
}

}  // namespace
}  // namespace korva
