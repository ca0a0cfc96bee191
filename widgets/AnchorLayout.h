#pragma once
// Anchored placement of a dialog's controls on resize: each corner of a control follows a point
// given in percent of the client area, at the pixel distance it had when it was registered.

#include "widgets/PixelRect.h"

namespace korva {

struct AnchorPoint {
    int x = 0;  // percent of the client width
    int y = 0;  // percent of the client height
    bool operator==(const AnchorPoint& o) const { return x == o.x && y == o.y; }
};

// Stands for "the same as the top-left anchor" when given as the bottom-right anchor.
constexpr AnchorPoint kSameAnchor{-1, -1};

struct AnchorItem {
    AnchorPoint topLeft;
    AnchorPoint bottomRight;
    // Each corner coordinate minus its anchor point, measured at registration.
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Registers a control whose rectangle (in client coordinates) is `rect` in a client area of
// `width` by `height`.
AnchorItem MakeAnchor(const PixelRect& rect, AnchorPoint topLeft, AnchorPoint bottomRight,
                      int width, int height);

// Where the control goes in a client area of `width` by `height`. The result may be inverted
// when the area has become smaller than the control's fixed margins; callers clamp.
PixelRect PlaceAnchor(const AnchorItem& item, int width, int height);

}  // namespace korva
