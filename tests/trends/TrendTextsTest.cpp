// What the trends window says and where it draws its lines, apart from any painting: a plot's
// description for a screen reader, the cursor's readout, the value scales and the time axis.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>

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

// A 0x00BBGGRR colour in CIE L*a*b* (sRGB, D65 white), where a distance of about 2 is the least
// an eye notices and one of 20 or more tells two colours apart at a glance.
double Linear(std::uint32_t c) {
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// The relative luminance of a 0x00BBGGRR colour.
double Luminance(std::uint32_t bgr) {
    return 0.2126 * Linear(bgr & 0xFF) + 0.7152 * Linear((bgr >> 8) & 0xFF) +
           0.0722 * Linear(bgr >> 16);
}

std::array<double, 3> Lab(std::uint32_t bgr) {
    const double r = Linear(bgr & 0xFF), g = Linear((bgr >> 8) & 0xFF), b = Linear(bgr >> 16);
    const double xyz[3] = {(0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047,
                           0.2126 * r + 0.7152 * g + 0.0722 * b,
                           (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883};
    double f[3];
    for (int i = 0; i < 3; ++i)
        f[i] = xyz[i] > 0.008856 ? std::cbrt(xyz[i]) : 7.787 * xyz[i] + 16.0 / 116.0;
    return {116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2])};
}

double Distance(const std::array<double, 3>& p, const std::array<double, 3>& q) {
    return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                     (p[2] - q[2]) * (p[2] - q[2]));
}

// Side by side behind a plot, every mode's band must be told from every other's; the three
// greens step down in lightness from STANDBY over TEST to RUN as their lamps do.
TEST(TrendTextsTest, ModeBandsAreClearlyApart) {
    for (int m = 0; m < kHeadModes; ++m) {
        for (int n = m + 1; n < kHeadModes; ++n) {
            const auto p = static_cast<HeadMode>(m), q = static_cast<HeadMode>(n);
            EXPECT_GE(Distance(Lab(ModeBandColorRef(p)), Lab(ModeBandColorRef(q))), 20.0)
                << ModeName(p) << " and " << ModeName(q);
        }
    }
    const double standby = Lab(ModeBandColorRef(HeadMode::Sleep))[0];
    const double test = Lab(ModeBandColorRef(HeadMode::Standby))[0];
    const double run = Lab(ModeBandColorRef(HeadMode::Run))[0];
    EXPECT_GE(standby - test, 10.0);
    EXPECT_GE(test - run, 10.0);
    // Still light enough for the plot's dark blue readings (0, 0, 150) drawn over every band:
    // a contrast ratio of at least 4.5, as for text.
    const double line = Luminance(0x960000);
    for (int m = 0; m < kHeadModes; ++m) {
        const double band = Luminance(ModeBandColorRef(static_cast<HeadMode>(m)));
        EXPECT_GE((band + 0.05) / (line + 0.05), 4.5) << ModeName(static_cast<HeadMode>(m));
    }
}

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
