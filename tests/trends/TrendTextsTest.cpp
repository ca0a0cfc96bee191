// What the trends window says and where it draws its lines, apart from any painting: a plot's
// description for a screen reader, the cursor's readout, the value scales and the time axis.
#include <gtest/gtest.h>

#include "tests/trends/TrendTestSamples.h"
#include "trends/TrendAxis.h"
#include "trends/TrendStore.h"
#include "trends/TrendTexts.h"

namespace korva {
namespace {

using testing::Entry;
using testing::Report;

constexpr float x = NAN;
const std::string kDegrees =
    "\xB0"
    "C";

TEST(TrendTextsTest, EachPlotIsDescribedByItsLatestReadingAndTheSpansRange) {
    TrendStore store;
    store.Add(Report(1, {100, 1.8f, 24.5f, 31.2f, 24.8f}));
    store.Add(Report(2, {100, 1.8f, 24.5f, 31.2f, 25.3f}));
    store.Add(Report(3, {x, 1.7f, 24.5f, 31.2f, 25.0f}));
    TrendReduction reduction;
    reduction.Reduce(store, {0, 600000, 800});
    EXPECT_EQ(DescribeQuantity(Quantity::Nlo, reduction, TrendSpan::TenMinutes),
              "NLO 25.0 " + kDegrees + ", min 24.8, max 25.3 in the last 10 min");
    EXPECT_EQ(DescribeQuantity(Quantity::Power, reduction, TrendSpan::TenMinutes),
              "Power no reading, min 100, max 100 in the last 10 min");
    EXPECT_EQ(DescribeQuantity(Quantity::DiodeCurrent, reduction, TrendSpan::OneDay),
              "Current Diode 1.7 A, min 1.7, max 1.8 in the last 24 h");

    store.Add(Entry(4, EntryKind::Lost));
    reduction.Reduce(store, {0, 600000, 800});
    EXPECT_EQ(DescribeQuantity(Quantity::HeatSink, reduction, TrendSpan::OneHour),
              "Heat Sink no reading, min 31.2, max 31.2 in the last 1 h");
    reduction.Reduce(store, {10000, 600000, 800});
    EXPECT_EQ(DescribeQuantity(Quantity::HeatSink, reduction, TrendSpan::EightHours),
              "Heat Sink no reading in the last 8 h");
}

TEST(TrendTextsTest, TheCursorReadsOutTheMomentAndWhatItHeld) {
    struct Case {
        TrendSample entry;
        const char* text;
    };
    const Case cases[] = {
        {Report(3727, {100, 1.8f, 24.5f, 31.2f, 25.0f}, HeadMode::Sleep),
         "02:02:07 STANDBY: Power 100 W, Current Diode 1.8 A, Temp. Diode 24.5 \xB0"
         "C, Heat Sink 31.2 \xB0"
         "C, NLO 25.0 \xB0"
         "C"},
        {Report(3727, {x, 1.8f}, std::nullopt),
         "02:02:07 unknown mode: Power no reading, Current Diode 1.8 A, Temp. Diode no reading, "
         "Heat Sink no reading, NLO no reading"},
        {Entry(3727, EntryKind::StatusError),
         "02:02:07: the head answered the status poll with an error"},
        {Entry(3727, EntryKind::ErrorAnswer), "02:02:07: error answer from the head"},
        {Entry(3727, EntryKind::Lost),
         "02:02:07: no status from here on (the head did not answer or was let go)"},
    };
    for (const Case& c : cases) EXPECT_EQ(CursorReadout(c.entry, 3600), c.text);
}

TEST(TrendAxisTest, ValueScalesTakeRoundStepsAndGiveASteadyReadingRoom) {
    struct Case {
        double min, max;
        int lines;
        double low, high, step;
        int decimals;
    };
    const Case cases[] = {
        {24.8, 25.3, 4, 24.8, 25.4, 0.2, 1},
        {0, 500, 5, 0, 500, 100, 0},
        {0, 500, 4, 0, 600, 200, 0},
        {1.7, 3.0, 3, 1.5, 3.0, 0.5, 1},
        {25.0, 25.0, 4, 22.0, 28.0, 2, 0},  // steady: a tenth of the value on either side
        {0, 0, 4, -1, 1, 0.5, 1},           // steady at zero: one unit on either side
        {-3.5, 2, 5, -4, 2, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.min << ".." << c.max);
        const ValueScale scale = NiceScale(c.min, c.max, c.lines);
        EXPECT_NEAR(scale.low, c.low, 1e-9);
        EXPECT_NEAR(scale.high, c.high, 1e-9);
        EXPECT_NEAR(scale.step, c.step, 1e-9);
        EXPECT_EQ(scale.Decimals(), c.decimals);
    }
}

TEST(TrendAxisTest, TimeLinesFallOnRoundLocalMomentsForEachSpan) {
    struct Case {
        TrendSpan span;
        int maxTicks;
        std::int64_t step;
        bool withSeconds;
    };
    constexpr std::int64_t kMinute = 60000, kHour = 60 * kMinute;
    const Case cases[] = {
        {TrendSpan::TenMinutes, 8, 2 * kMinute, false}, {TrendSpan::TenMinutes, 30, 30000, true},
        {TrendSpan::OneHour, 8, 10 * kMinute, false},   {TrendSpan::EightHours, 8, kHour, false},
        {TrendSpan::OneDay, 8, 3 * kHour, false},       {TrendSpan::OneDay, 3, 12 * kHour, false},
    };
    // Ending at 2024-05-03 12:22:07.123 UTC, shown at UTC+05:30.
    const std::int64_t end = 1714738927123;
    const int offset = 5 * 3600 + 1800;
    for (const Case& c : cases) {
        SCOPED_TRACE(SpanName(c.span) + std::string(" / ") + std::to_string(c.maxTicks));
        const TrendFrame frame{end - SpanMs(c.span), end, 800};
        const TimeTicks ticks = MakeTimeTicks(frame, offset, c.maxTicks);
        ASSERT_FALSE(ticks.moments.empty());
        EXPECT_LE(static_cast<int>(ticks.moments.size()), c.maxTicks + 1);
        EXPECT_EQ(ticks.withSeconds, c.withSeconds);
        EXPECT_GE(ticks.moments.front(), frame.begin);
        EXPECT_LT(ticks.moments.front() - frame.begin, c.step);
        EXPECT_LT(ticks.moments.back(), frame.end);
        for (std::size_t i = 0; i < ticks.moments.size(); ++i) {
            // Whole steps of local time.
            EXPECT_EQ((ticks.moments[i] + offset * 1000LL) % c.step, 0) << i;
            if (i > 0) {
                EXPECT_EQ(ticks.moments[i] - ticks.moments[i - 1], c.step);
            }
        }
    }
}

}  // namespace
}  // namespace korva
