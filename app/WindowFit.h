#pragma once
// Whether the main window fits the screen it is on as laid out, and if not, how large its page
// area may be: everything but the pages keeps its natural size, so the COM-Port and Program boxes
// and the three status lines stay in sight, and the page area scrolls. Plain arithmetic in the
// screen's logical pixels.

namespace korva {

struct FitSize {
    int width = 0;
    int height = 0;
    bool operator==(const FitSize& o) const { return width == o.width && height == o.height; }
};

struct WindowFit {
    bool scrolls = false;  // the page area is shown through a scrolled view
    FitSize pageArea;      // the page area on screen, its scroll bars included
    FitSize window;        // the window without its frame
};

// `natural`: the window as laid out, without its frame; `pages`: the page area's natural size
// within it; `room`: the screen's available geometry less the window's frame; `scrollBar`: the
// width of a scroll bar. The page area never shrinks below `minimumPage` on a side it is cut
// on; the window is then larger than the room, but still shows a part of the pages.
WindowFit FitMainWindow(FitSize natural, FitSize pages, FitSize room, int scrollBar,
                        int minimumPage);

}  // namespace korva
