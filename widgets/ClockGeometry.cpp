#include "widgets/ClockGeometry.h"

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
    std::array<PixelRect, 60> dots{};
    for (int i = 0; i < 60; ++i) {
        const int angle = i * 6;
        const Point p = PointAt(face, angle, face.radius);
        const int s = angle % 30 == 0 ? 2 : 1;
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
