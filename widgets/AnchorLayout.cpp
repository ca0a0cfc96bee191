/*
 * Records each control's corners relative to anchor points given in percent of the client area,
 * then rebuilds its rectangle from them; MakeAnchor runs once at the registration size, and
 * PlaceAnchor runs on each later size.
 */
#include "widgets/AnchorLayout.h"

namespace korva {

AnchorItem MakeAnchor(const PixelRect& rect, AnchorPoint topLeft, AnchorPoint bottomRight,
                      int width, int height) {
    AnchorItem item;
    item.topLeft = topLeft;
    // With kSameAnchor both corners follow one point, so both move by the same amount and the
    // control keeps its size.
    item.bottomRight = bottomRight == kSameAnchor ? topLeft : bottomRight;
    item.left = rect.left - width * item.topLeft.x / 100;
    item.top = rect.top - height * item.topLeft.y / 100;
    item.right = rect.right - width * item.bottomRight.x / 100;
    item.bottom = rect.bottom - height * item.bottomRight.y / 100;
    return item;
}

PixelRect PlaceAnchor(const AnchorItem& item, int width, int height) {
    PixelRect rect;
    rect.left = item.left + width * item.topLeft.x / 100;
    rect.top = item.top + height * item.topLeft.y / 100;
    rect.right = width * item.bottomRight.x / 100 + item.right;
    rect.bottom = height * item.bottomRight.y / 100 + item.bottom;
    return rect;
}

}  // namespace korva
