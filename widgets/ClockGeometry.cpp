#include "widgets/ClockGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace korva::clockface {

Face FaceFor(const PixelRect& c) {
    Face face;
    face.cx = (c.left + c.right) / 2;
    face.cy = (c.top + c.bottom) / 2;
    const int a = std::abs(face.cy - c.top);
    const int b = std::abs(face.cx - c.left);
    face.radius = static_cast<float>(a < b ? a : b);
    return face;
}

Point PointAt(const Face& face, double angle, double distance) {
    const double radians = angle * kRadiansPerDegree;
    return Point{face.cx + static_cast<int>(std::sin(radians) * distance),
                 face.cy + static_cast<int>(std::cos(radians) * distance)};
}

std::array<PixelRect, 60> DialDots(const Face& face) {
    // The radius reaches the client's edge, and a dot drawn there would lose its outer half.
    // The dots sit further in by the hour mark's half size plus the pixel its outline takes on
    // the far side of its box, so that the largest mark at 6 o'clock (where cos is exact) still
    // ends on the client's last row.
    constexpr int kHourMarkHalf = 2;
    const double dial = std::max(0.0, static_cast<double>(face.radius) - kHourMarkHalf - 1);
    std::array<PixelRect, 60> dots{};
    for (int i = 0; i < 60; ++i) {
        const int angle = i * 6;
        const Point p = PointAt(face, angle, dial);
        const int s = angle % 30 == 0 ? kHourMarkHalf : 1;
        dots[i] = {p.x - s, p.y - s, p.x + s, p.y + s};
    }
    return dots;
}

std::array<Hand, 3> Hands(const Face& face, int hour, int minute, int second) {
    std::array<Hand, 3> hands{};
    hands[kSecondHand].angle = 180.0 - 6.0 * second;
    hands[kSecondHand].length = face.radius;
    hands[kSecondHand].width = 1;
    hands[kMinuteHand].angle = 180.0 - 6.0 * minute;
    hands[kMinuteHand].length = face.radius - 15.0f;
    hands[kMinuteHand].width = 5;
    hands[kHourHand].angle = 180.0 - 30.0 * hour - 0.5 * minute;
    hands[kHourHand].length = face.radius - 30.0f;
    hands[kHourHand].width = 4;
    hands[kHourHand].color = kHourHandColor;
    for (Hand& hand : hands) hand.end = PointAt(face, hand.angle, hand.length);
    return hands;
}

}  // namespace korva::clockface
