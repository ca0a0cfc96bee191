// The main window's fit to its screen, as a table: the natural size where it fits, else a page
// area cut to the room with the rest of the window kept whole.
#include <gtest/gtest.h>

#include "app/WindowFit.h"

namespace korva {
namespace {

// The window as laid out at a display scale of 2 (956 x 1422 device pixels) in logical pixels:
// 478 x 711, of which the page area is 464 x 450; the rest (menu, Date/Time strip, boxes, status
// lines, margins) is 14 x 261.
constexpr FitSize kNatural{478, 711};
constexpr FitSize kPages{464, 450};
constexpr int kScrollBar = 16;
constexpr int kMinimumPage = 120;

TEST(WindowFitTest, CutsThePageAreaToTheRoomAndKeepsTheRest) {
    const struct {
        const char* name;
        FitSize room;
        bool scrolls;
        FitSize pageArea;
        FitSize window;
    } cases[] = {
        // A full HD screen at scale 1, less the frame: as laid out.
        {"ample", {1912, 1040}, false, kPages, kNatural},
        {"exactly", {478, 711}, false, kPages, kNatural},
        // The pages scroll down, a scroll bar beside them, and the window is as high as the
        // room; 1280 x 1024 at scale 2 is 640 x 512 logical, less the frame.
        {"one pixel short", {640, 710}, true, {480, 449}, {494, 710}},
        {"1280 x 1024 at scale 2", {632, 472}, true, {480, 211}, {494, 472}},
        // Too narrow: the pages scroll across, with a scroll bar below them.
        {"narrow", {400, 1000}, true, {386, 466}, {400, 727}},
        // The scroll bar below takes the last rows: then it scrolls both ways. So it does when
        // the scroll bar beside the pages makes the window too wide.
        {"just wide enough and too low", {478, 710}, true, {464, 449}, {478, 710}},
        {"narrow and just high enough", {400, 711}, true, {386, 450}, {400, 711}},
        // No room for the pages at all: a strip of them stays, the window is larger than the room.
        {"tiny", {300, 200}, true, {286, kMinimumPage}, {300, 381}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowFit fit = FitMainWindow(kNatural, kPages, c.room, kScrollBar, kMinimumPage);
        EXPECT_EQ(fit.scrolls, c.scrolls);
        EXPECT_EQ(fit.pageArea, c.pageArea);
        EXPECT_EQ(fit.window, c.window);
        // Whatever the page area, the rest of the window keeps its natural size.
        EXPECT_EQ(fit.window.width - fit.pageArea.width, kNatural.width - kPages.width);
        EXPECT_EQ(fit.window.height - fit.pageArea.height, kNatural.height - kPages.height);
        if (c.room.width >= kMinimumPage + 14 && c.room.height >= kMinimumPage + 261) {
            EXPECT_LE(fit.window.width, c.room.width);
            EXPECT_LE(fit.window.height, c.room.height);
        }
    }
}

}  // namespace
}  // namespace korva
