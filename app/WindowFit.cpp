/*
 * Sizes the window and its page area when the laid-out window exceeds the screen room, keeping
 * every part outside the pages at its natural size.
 */
#include "app/WindowFit.h"

#include <algorithm>

namespace korva {

WindowFit FitMainWindow(FitSize natural, FitSize pages, FitSize room, int scrollBar,
                        int minimumPage) {
    WindowFit fit{false, pages, natural};
    // Fits as laid out: no scrolling, sizes unchanged.
    if (natural.width <= room.width && natural.height <= room.height) return fit;

    const FitSize fixed{natural.width - pages.width, natural.height - pages.height};
    // A scroll bar for one direction takes room from the other, which may then be cut too.
    bool cutAcross = natural.width > room.width;
    bool cutDown = natural.height > room.height;
    // Take room 800x600, natural 700x650, pages 500x400 and scroll bar 20. Down is cut, and across
    // needs 720, which is not above 800. The page area becomes 520 by 350, and the window 720 by
    // 600.
    for (int pass = 0; pass < 2; ++pass) {
        cutAcross = fixed.width + pages.width + (cutDown ? scrollBar : 0) > room.width;
        cutDown = fixed.height + pages.height + (cutAcross ? scrollBar : 0) > room.height;
    }
    fit.scrolls = true;
    fit.pageArea.width = cutAcross ? std::max(minimumPage, room.width - fixed.width)
                                   : pages.width + (cutDown ? scrollBar : 0);
    fit.pageArea.height = cutDown ? std::max(minimumPage, room.height - fixed.height)
                                  : pages.height + (cutAcross ? scrollBar : 0);
    fit.window = {fixed.width + fit.pageArea.width, fixed.height + fit.pageArea.height};
    return fit;
}

}  // namespace korva
