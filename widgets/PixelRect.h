#pragma once
// A rectangle in whole pixels with exclusive right and bottom edges, for the layout arithmetic of
// the dialogs in this folder, kept free of the toolkit so it is tested without a window.

namespace korva {

struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;   // one past the last column
    int bottom = 0;  // one past the last row

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const PixelRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const PixelRect& o) const { return !(*this == o); }
};

}  // namespace korva
