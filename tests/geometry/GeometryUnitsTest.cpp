// The geometry pages' conversions for every percent value, and their reply readers.
#include <gtest/gtest.h>

#include <climits>

#include "geometry/GeometryUnits.h"
#include "geometry/WindowReply.h"

namespace korva::geometry {
namespace {

// Beam stop runs the other way from percent: -100 gives device 255, 0 gives 128 and 100 gives 0.
// Device 127 and 128 both read as 0 percent, so only percent to device to percent is required to
// round trip, over all 201 percents, with every device value within 0..255.
TEST(GeometryUnitsTest, BeamStopTableAndRoundTrip) {
    const int percentToDevice[][2] = {{-100, 255}, {-50, 191}, {0, 128}, {50, 64}, {100, 0}};
    for (const auto& c : percentToDevice) EXPECT_EQ(BeamStopToDevice(c[0]), c[1]) << c[0];
    const int deviceToPercent[][2] = {{0, 100}, {1, 99}, {127, 0}, {128, 0}, {255, -100}};
    for (const auto& c : deviceToPercent) EXPECT_EQ(BeamStopToPercent(c[0]), c[1]) << c[0];
    for (int p = -100; p <= 100; ++p) {
        const int d = BeamStopToDevice(p);
        EXPECT_GE(d, 0);
        EXPECT_LE(d, 255);
        EXPECT_EQ(BeamStopToPercent(d), p) << p;
    }
}

TEST(GeometryUnitsTest, ScanfailDiffersFromBeamStopOnlyAtThreeValues) {
    for (int p = -100; p <= 100; ++p) {
        EXPECT_EQ(ScanfailToPercent(ScanfailToDevice(p)), p) << p;
        if (p == -80 || p == -40 || p == 40) continue;
        EXPECT_EQ(ScanfailToDevice(p), BeamStopToDevice(p)) << p;
    }
    // Each row is the percent, then the scanfail device value, then the beam stop one: scanfail is
    // one higher at these three.
    const int exceptions[][3] = {{-80, 230, 229}, {-40, 179, 178}, {40, 77, 76}};
    for (const auto& c : exceptions) {
        EXPECT_EQ(ScanfailToDevice(c[0]), c[1]) << c[0];
        EXPECT_EQ(BeamStopToDevice(c[0]), c[2]) << c[0];
    }
    // Both kinds read the same percent back from every device value 0..255, so scanfail's three
    // values still round trip.
    for (int d = 0; d <= 255; ++d) EXPECT_EQ(ScanfailToPercent(d), BeamStopToPercent(d)) << d;
}

TEST(GeometryUnitsTest, GainsReadBackAtMostOneLessInMagnitude) {
    int shrunk = 0;
    for (int p = -100; p <= 100; ++p) {
        const std::string text = GainDeviceText(p, 3);
        const int back = GainToPercent(std::stoi(text));
        // Loss counts toward zero: a positive percent loses when it comes back lower, a negative
        // one when it comes back higher.
        const int lost = (p >= 0 ? p - back : back - p);
        EXPECT_TRUE(lost == 0 || lost == 1) << p << " -> " << text << " -> " << back;
        shrunk += lost;
    }
    // Across the 201 percents the losses add to more than 50.
    EXPECT_GT(shrunk, 50);  // about half of them
    const struct {
        int percent;
        const char* device;
        int back;
    } cases[] = {{50, "127", 49},      {100, "255", 100}, {-50, "-127", -49}, {0, "  0", 0},
                 {-100, "-255", -100}, {1, "  3", 1},     {10, " 25", 9}};
    // For example 50 is sent as "127" and reads back as 49, and 10 is sent as " 25" and reads back
    // as 9.
    for (const auto& c : cases) {
        EXPECT_EQ(GainDeviceText(c.percent, 3), c.device);
        EXPECT_EQ(GainToPercent(std::stoi(c.device)), c.back) << c.device;
    }
}

// The second argument is the padded width: 10 gives " 25" at three and "25" at two, while 0 at two
// gives " 0".
TEST(GeometryUnitsTest, FieldAndEditorPadGainsDifferently) {
    EXPECT_EQ("!GAINX " + GainDeviceText(10, 3), "!GAINX  25");
    EXPECT_EQ("!GAINX " + GainDeviceText(10, 2), "!GAINX 25");
    EXPECT_EQ("!GAINX " + GainDeviceText(0, 2), "!GAINX  0");
    EXPECT_EQ("!GAINX " + GainDeviceText(-20, 2), "!GAINX -51");
}

// The checks only bound the results; the sign shows each mapping's direction, and beam stop and
// scanfail turn it over.
TEST(GeometryUnitsTest, AbsurdNumbersSaturateInsteadOfOverflowing) {
    EXPECT_GT(GainToPercent(INT_MAX), 800000000);
    EXPECT_LT(GainToPercent(INT_MIN), -800000000);
    EXPECT_LT(BeamStopToPercent(INT_MAX), -1000000000);
    EXPECT_GT(ScanfailToPercent(INT_MIN), 1000000000);
    EXPECT_LT(BeamStopToDevice(INT_MAX), -2000000000);
    EXPECT_GT(ScanfailToDevice(INT_MIN), 2000000000);
}

// A value is the text after its letter up to the next blank, so a last value with no blank after
// it is dropped.
TEST(WindowReplyTest, ReadsBlankEndedValues) {
    const struct {
        const char* reply;
        const char* word;
        std::vector<int> values;
    } cases[] = {
        {"?BL L229 R25 U229 O25 ACK", "?BL", {229, 25, 229, 25}},
        {"?WD L242 R13 U242 O13 ACK", "?WD", {242, 13, 242, 13}},
        {"noise ?BL L1 R2 U3 O4 ACK", "?BL", {1, 2, 3, 4}},
        {"?BL L229 R25 U229 O25", "?BL", {229, 25, 229}},  // the last has no blank after it
        // A value runs to the next blank: a missing blank glues two values and shifts the rest.
        {"?BL L229 R25U229 O25 ACK", "?BL", {229, 25, 25}},
        {"?BL L229", "?BL", {}},
        {"?BL", "?BL", {}},
        {"?WD L1 R2 U3 O4 ACK", "?BL", {}},
        {"?BL Lx R2 U3 O4 ACK", "?BL", {0, 2, 3, 4}},  // no digits read as 0
    };
    for (const auto& c : cases) EXPECT_EQ(ReadWindowReply(c.reply, c.word), c.values) << c.reply;
}

// Gains keep their minus sign, and the same blank rule drops a last value.
TEST(WindowReplyTest, ReadsSignedGains) {
    const struct {
        const char* reply;
        std::vector<int> values;
    } cases[] = {
        {"?GAIN X255 Y255 ACK", {255, 255}},
        {"?GAIN X-127 Y0 ACK", {-127, 0}},
        {"?GAIN X127 Y64", {127}},
        {"?GAIN X127", {}},
        {"ACK", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadGainReply(c.reply), c.values) << c.reply;
}

}  // namespace
}  // namespace korva::geometry
