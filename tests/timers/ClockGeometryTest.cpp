// The clock face's arithmetic: radius and centre, the dial dots and where the hands end, with
// pi taken as 3.1415 and offsets truncated towards zero (so "straight up" ends a pixel short).
#include <gtest/gtest.h>

#include <string>

#include "widgets/ClockGeometry.h"

namespace korva::clockface {
namespace {

const PixelRect k120x90{0, 0, 120, 90};

TEST(ClockGeometry, RadiusIsTheSmallerHalfExtent) {
    struct Case {
        PixelRect client;
        int cx, cy;
        float radius;
    };
    const Case cases[] = {
        {k120x90, 60, 45, 45.0f},
        {{0, 0, 90, 120}, 45, 60, 45.0f},     // upright
        {{0, 0, 100, 100}, 50, 50, 50.0f},    // square
        {{10, 20, 110, 121}, 60, 70, 50.0f},  // offset, odd height: integer halves
    };
    for (const Case& c : cases) {
        const Face face = FaceFor(c.client);
        EXPECT_EQ(face.cx, c.cx);
        EXPECT_EQ(face.cy, c.cy);
        EXPECT_EQ(face.radius, c.radius);
    }
}

TEST(ClockGeometry, HandLengthsFollowTheRadius) {
    const auto hands = Hands(FaceFor(k120x90), 0, 0, 0);
    EXPECT_EQ(hands[kSecondHand].length, 45);
    EXPECT_EQ(hands[kMinuteHand].length, 30);
    EXPECT_EQ(hands[kHourHand].length, 15);
    EXPECT_EQ(hands[kSecondHand].width, 1);
    EXPECT_EQ(hands[kMinuteHand].width, 5);
    EXPECT_EQ(hands[kHourHand].width, 4);
    EXPECT_EQ(hands[kMinuteHand].color, 0x000000u);
    EXPECT_EQ(hands[kHourHand].color, 0x3C3C3Cu);
}

struct HandsCase {
    const char* name;
    int hour, minute, second;
    double hourAngle, minuteAngle, secondAngle;
    Point hourEnd, minuteEnd, secondEnd;
};

class ClockHands : public ::testing::TestWithParam<HandsCase> {};

TEST_P(ClockHands, EndPointsOnA120x90Face) {
    const HandsCase& c = GetParam();
    const auto hands = Hands(FaceFor(k120x90), c.hour, c.minute, c.second);
    EXPECT_DOUBLE_EQ(hands[kHourHand].angle, c.hourAngle);
    EXPECT_DOUBLE_EQ(hands[kMinuteHand].angle, c.minuteAngle);
    EXPECT_DOUBLE_EQ(hands[kSecondHand].angle, c.secondAngle);
    EXPECT_EQ(hands[kHourHand].end, c.hourEnd);
    EXPECT_EQ(hands[kMinuteHand].end, c.minuteEnd);
    EXPECT_EQ(hands[kSecondHand].end, c.secondEnd);
}

INSTANTIATE_TEST_SUITE_P(
    Times, ClockHands,
    ::testing::Values(
        // Hour hand to the right; minute and second straight up, one pixel short of the length.
        HandsCase{"At030000", 3, 0, 0, 90, 180, 180, {74, 45}, {60, 16}, {60, 1}},
        // Hour half-way between 6 and 7, minute straight down (cos 0 is exact).
        HandsCase{"At063000", 6, 30, 0, -15, 0, 180, {57, 59}, {60, 75}, {60, 1}},
        // The afternoon turns the hour hand on past a full circle.
        HandsCase{"At150015", 15, 0, 15, -270, 180, 90, {74, 45}, {60, 16}, {104, 45}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClockGeometry, DialHasSixtyDotsWithLargerHourMarks) {
    const Face face = FaceFor(k120x90);
    const auto dots = DialDots(face);
    // The dial lies 3 pixels inside the radius. Angle 0 is straight down: (60, 45 + 42).
    EXPECT_EQ(dots[0], (PixelRect{58, 85, 62, 89}));
    EXPECT_EQ(dots[5].Width(), 4);  // 30 degrees: an hour mark
    EXPECT_EQ(dots[1].Width(), 2);
    // Angle 180 (12 o'clock) truncates to 41 above the centre.
    EXPECT_EQ(dots[30], (PixelRect{58, 2, 62, 6}));
    int hourMarks = 0;
    for (const PixelRect& dot : dots) hourMarks += dot.Width() == 4;
    EXPECT_EQ(hourMarks, 12);
}

// A dot's outline covers its box's right and bottom edges too: every pixel of every dot, the
// 12 and 6 o'clock marks above all, lies inside the client, whichever way round it is.
TEST(ClockGeometry, EveryDotLiesInsideTheClient) {
    const PixelRect clients[] = {k120x90,          {0, 0, 90, 120},  {0, 0, 178, 153},
                                 {0, 0, 100, 100}, {0, 0, 101, 101}, {0, 0, 61, 60},
                                 {0, 0, 7, 7}};
    for (const PixelRect& client : clients) {
        SCOPED_TRACE(std::to_string(client.right) + "x" + std::to_string(client.bottom));
        const auto dots = DialDots(FaceFor(client));
        for (int i = 0; i < 60; ++i) {
            const PixelRect& dot = dots[std::size_t(i)];
            EXPECT_GE(dot.left, client.left) << i;
            EXPECT_GE(dot.top, client.top) << i;
            EXPECT_LT(dot.right, client.right) << i;
            EXPECT_LT(dot.bottom, client.bottom) << i;
        }
    }
}

}  // namespace
}  // namespace korva::clockface
