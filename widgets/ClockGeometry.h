#pragma once
// The analog clock's arithmetic without a window: radius and centre of the face, the 60 dial dots
// and the three hands' end points. Angles are in degrees, 180 pointing up and falling clockwise;
// pixel offsets are truncated towards zero, as the face has always been drawn.

#include <array>
#include <cstdint>

#include "widgets/PixelRect.h"

namespace korva::clockface {

// Degrees to radians with pi taken as 3.1415: the hands' ends depend on it by a pixel.
constexpr double kRadiansPerDegree = 0.01745277777777778;

constexpr std::uint32_t kHandColor = 0x000000;
constexpr std::uint32_t kHourHandColor = 0x3C3C3C;

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
};

struct Face {
    int cx = 0;
    int cy = 0;
    float radius = 0;
};
// Centre of the rectangle (integer halves) and the smaller half-extent as radius.
Face FaceFor(const PixelRect& client);

// The point at `angle` degrees and `distance` from the centre.
Point PointAt(const Face& face, double angle, double distance);

// The 60 dial dots as their ellipses' bounding boxes; hour marks (every 30 degrees) are larger.
// A dot drawn with its outline covers its box's right and bottom edges too, and every dot of a
// face made by FaceFor lies wholly inside that client rectangle.
std::array<PixelRect, 60> DialDots(const Face& face);

struct Hand {
    double angle = 0;
    double length = 0;
    int width = 1;
    std::uint32_t color = kHandColor;
    Point end;
};
enum HandIndex { kSecondHand = 0, kMinuteHand = 1, kHourHand = 2 };
// The hands in drawing order: second, minute, hour (the hour hand lies on top).
std::array<Hand, 3> Hands(const Face& face, int hour, int minute, int second);

}  // namespace korva::clockface
