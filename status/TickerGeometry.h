#pragma once
// Where the error ticker puts its scrolling band: when a pass is over, which part of the
// control the band may paint, and which part of the band's picture goes where. Kept apart from
// the painting so that it can be checked without a screen.

#include <QRect>

namespace korva {

// Pixels the ticker moves every timer step (every 50 ms: 40 pixels per second).
constexpr int kTickerStep = 2;
constexpr int kTickerPeriodMs = 50;

// A pass is over when the band (textWidth wide) has entered at the right edge of a control
// `clientWidth` wide and left it entirely at the left.
bool TickerPassIsOver(int textWidth, int clientWidth, int scrollOffset);

struct TickerCopy {
    QRect clip;     // the part of the control the band may paint
    QPoint target;  // where the band picture's copied part starts in the control
    int sourceX;    // where the copied part starts in the band picture
    int width;      // how wide the copied part is
};

// Geometry of one frame: the band picture (textWidth wide) enters from the right of the inner
// rectangle (the client rectangle shrunk by 2 pixels on every side) as scrollOffset grows.
TickerCopy TickerCopyFor(const QRect& client, int textWidth, int scrollOffset);

}  // namespace korva
