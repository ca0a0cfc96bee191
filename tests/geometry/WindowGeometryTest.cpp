// The window editor's arithmetic without a widget: handles, hit testing, every drag clamp in
// both modes, mirroring, and the values in both directions.
#include <gtest/gtest.h>

#include <climits>

#include "widgets/WindowGeometry.h"

namespace korva {
namespace {

// A 312 x 312 control with margin 6: the field is (6, 6) .. (306, 306), 300 pixels each way.
class WindowGeometryTest : public ::testing::Test {
protected:
    void Setup(bool keepOrder, bool symmetric, EdgeValues range = {-100, 100, 100, -100}) {
        g.SetValueRange(range[0], range[1], range[2], range[3]);
        g.Configure(312, 312, 6, keepOrder, symmetric);
    }
    // Press on a handle's centre and move the pointer by each step in turn.
    void Drag(int handle, std::initializer_list<PixelPoint> steps) {
        const PixelRect h = g.HandleRect(handle);
        int x = h.left + 6, y = h.top + 6;
        g.Move(x, y);
        ASSERT_EQ(g.Press(x, y), handle);
        for (const PixelPoint& s : steps) {
            x += s.x;
            y += s.y;
            EXPECT_TRUE(g.Move(x, y));
        }
        g.Release();
    }
    static PixelRect R(int l, int t, int r, int b) { return {l, t, r, b}; }

    WindowGeometry g;
};

TEST_F(WindowGeometryTest, ConfigureMakesTheWindowTheWholeField) {
    Setup(true, false);
    EXPECT_EQ(g.Window(), R(6, 6, 306, 306));
    EXPECT_EQ(g.Field(), R(6, 6, 306, 306));
    const PixelPoint centres[] = {{6, 6},   {156, 6},   {306, 6},   {6, 156},  {306, 156},
                                  {6, 306}, {156, 306}, {306, 306}, {156, 156}};
    for (int i = 0; i < 9; ++i) {
        const PixelPoint c = centres[i];
        EXPECT_EQ(g.HandleRect(i), R(c.x - 6, c.y - 6, c.x + 6, c.y + 6)) << i;
    }
    EXPECT_EQ(g.CursorOf(0), HandleCursor::SizeNWSE);
    EXPECT_EQ(g.CursorOf(5), HandleCursor::SizeNESW);
    EXPECT_EQ(g.CursorOf(6), HandleCursor::SizeNS);
    EXPECT_EQ(g.CursorOf(4), HandleCursor::SizeWE);
    EXPECT_EQ(g.CursorOf(8), HandleCursor::SizeAll);
}

TEST_F(WindowGeometryTest, KeepOrderStopsAnEdgeAtItsPartner) {
    Setup(true, false);
    Drag(4, {{-100, 0}});  // right edge to 206
    Drag(3, {{150, 0}, {100, 0}, {30, 0}});
    EXPECT_EQ(g.Window(), R(206, 6, 206, 306));  // width 0, never negative
    EXPECT_EQ(g.Values()[0], g.Values()[2]);
    Setup(true, false);
    Drag(1, {{0, 400}});
    EXPECT_EQ(g.Window().top, 306);
    EXPECT_EQ(g.Window().bottom, 306);
    EXPECT_EQ(g.Values()[1], -100);
}

TEST_F(WindowGeometryTest, WithoutKeepOrderTheWindowInvertsUpToTheFieldEdge) {
    Setup(false, false);
    Drag(4, {{-100, 0}});  // right edge to 206
    Drag(3, {{250, 0}});   // left edge past it to 256
    EXPECT_EQ(g.Window(), R(256, 6, 206, 306));
    EXPECT_GT(g.Values()[0], g.Values()[2]);
    Drag(3, {{200, 0}});  // and no further than the field's right edge
    EXPECT_EQ(g.Window().left, 306);

    const WindowDrawing d = PlanDrawing(g);
    EXPECT_EQ(d.window, R(206, 6, 306, 306));
    EXPECT_EQ(d.fx, 1);
    EXPECT_EQ(d.fy, 0);
    // The outline is shifted onto the first and last columns of the inverted window.
    EXPECT_EQ(d.outline[0], (PixelPoint{305, 6}));
    EXPECT_EQ(d.outline[2], (PixelPoint{206, 305}));
    // A fixed picture over the field, shifted with the outline, seen through the window.
    EXPECT_TRUE(d.pictureClipToWindow);
    EXPECT_EQ(d.pictureTarget, R(5, 6, 305, 306));
}

TEST_F(WindowGeometryTest, MovingAgainstTheBorderKeepsTheSize) {
    Setup(true, false);
    g.SetValues({-50, 50, 50, -50});
    EXPECT_EQ(g.Window(), R(81, 81, 231, 231));
    Drag(8, {{200, 0}});  // the right edge has 75 pixels of room
    EXPECT_EQ(g.Window(), R(156, 81, 306, 231));
    Drag(8, {{-300, -300}});
    EXPECT_EQ(g.Window(), R(6, 6, 156, 156));
    Drag(8, {{0, 10}});  // along one axis only
    EXPECT_EQ(g.Window(), R(6, 16, 156, 166));
}

// The keyboard's step: one drag step of a handle without the mouse, with the drag's limits.
TEST_F(WindowGeometryTest, NudgeIsOneDragStepWithTheDragsLimits) {
    const struct {
        const char* name;
        bool symmetric;
        EdgeValues start;
        int handle, dx, dy;
        bool moved;
        PixelRect window;
    } cases[] = {
        {"centre right", false, {-50, 50, 50, -50}, 8, 1, 0, true, R(82, 81, 232, 231)},
        {"centre up", false, {-50, 50, 50, -50}, 8, 0, -1, true, R(81, 80, 231, 230)},
        {"corner wider and lower", false, {-50, 50, 50, -50}, 7, 1, 1, true, R(81, 81, 232, 232)},
        {"centre against the border", false, {0, 100, 100, 0}, 8, 1, 0, true, R(156, 6, 306, 156)},
        {"no centre when symmetric", true, {-50, -50, 50, 50}, 8, 1, 0, false, R(81, 81, 231, 231)},
        {"symmetric corner", true, {-50, -50, 50, 50}, 7, 1, 1, true, R(80, 80, 232, 232)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Setup(!c.symmetric, c.symmetric,
              c.symmetric ? EdgeValues{-100, -100, 100, 100} : EdgeValues{-100, 100, 100, -100});
        g.SetValues(c.start);
        EXPECT_EQ(g.Nudge(c.handle, c.dx, c.dy), c.moved);
        EXPECT_EQ(g.Window(), c.window);
        EXPECT_FALSE(g.Dragging());
    }
    // The values follow the window, as after a drag step.
    Setup(true, false);
    g.SetValues({-50, 50, 50, -50});
    ASSERT_TRUE(g.Nudge(8, 1, 0));
    EXPECT_EQ(g.Values(), (EdgeValues{-49, 50, 50, -50}));

    // While the mouse drags, the keyboard waits.
    Setup(true, false);
    const PixelRect h = g.HandleRect(8);
    ASSERT_EQ(g.Press(h.left + 6, h.top + 6), 8);
    EXPECT_FALSE(g.Nudge(8, 1, 0));
    EXPECT_EQ(g.Window(), R(6, 6, 306, 306));
    EXPECT_TRUE(g.Dragging());
}

TEST_F(WindowGeometryTest, SymmetricMirrorsEdgesAndHasNoCentreHandle) {
    Setup(false, true, {-100, -100, 100, 100});
    EXPECT_EQ(g.Press(156, 156), -1);
    EXPECT_FALSE(g.Dragging());
    EXPECT_FALSE(g.HandleExists(8));
    EXPECT_EQ(g.CursorHandle(156, 156), -1);
    EXPECT_EQ(PlanDrawing(g).handleCount, 8);

    Drag(1, {{0, 10}});
    EXPECT_EQ(g.Window(), R(6, 16, 306, 296));
    Drag(0, {{20, 5}});  // a corner moves all four edges
    EXPECT_EQ(g.Window(), R(26, 21, 286, 291));
    // The left edge across the centre inverts the window: a negative gain.
    Drag(3, {{170, 0}});
    EXPECT_EQ(g.Window().left, 196);
    EXPECT_EQ(g.Window().right, 116);
    EXPECT_EQ(g.Values()[2], -26);  // trunc(100 - 200 / 300 * 190)
    const WindowDrawing d = PlanDrawing(g);
    EXPECT_TRUE(d.pictureMirrorX);
    EXPECT_FALSE(d.pictureMirrorY);
    EXPECT_FALSE(d.pictureClipToWindow);
    EXPECT_EQ(d.pictureTarget, R(116, 21, 196, 291));
}

TEST_F(WindowGeometryTest, SymmetricEdgeMirrorHasItsOwnClamp) {
    Setup(false, true, {-100, -100, 100, 100});
    g.SetValues({-50, -50, 50, 50});
    EXPECT_EQ(g.Window(), R(81, 81, 231, 231));
    Drag(4, {{100, 0}});  // right clamps at 306 (+75), the left mirror moves by -100 to the edge
    EXPECT_EQ(g.Window().right, 306);
    EXPECT_EQ(g.Window().left, 6);
}

TEST_F(WindowGeometryTest, OverlappingHandlesPressAndCursorRules) {
    Setup(true, false);
    Drag(4, {{-290, 0}});  // window 6 .. 16 wide: handles 3, 8, 4 overlap
    EXPECT_EQ(g.Window(), R(6, 6, 16, 306));
    EXPECT_EQ(g.CursorHandle(10, 156), 4);  // handle 4 was grabbed last

    // Before any grab the cursor shows the lowest-numbered handle, a press takes the highest.

    WindowGeometry other;
    other.SetValueRange(-100, 100, 100, -100);
    other.Configure(312, 312, 6, true, false);
    other.SetValues({-100, 100, -94, -100});  // window 6 .. 15
    ASSERT_EQ(other.Window(), R(6, 6, 15, 306));
    EXPECT_EQ(other.CursorHandle(10, 156), 3);
    EXPECT_EQ(other.Press(10, 156), 8);  // 3, 8 and 4 are hit; the highest wins
    other.Release();
    EXPECT_EQ(other.CursorHandle(10, 156), 8);
    // A grab of handle 3 alone makes it the last handle: it then wins both rules.
    EXPECT_EQ(other.Press(1, 156), 3);
    other.Release();
    EXPECT_EQ(other.Press(10, 156), 3);
    EXPECT_EQ(other.CursorHandle(10, 156), 3);
}

TEST_F(WindowGeometryTest, ClampedDragLetsPointerAndEdgeDriftApart) {
    Setup(true, false);
    g.Move(6, 156);
    ASSERT_EQ(g.Press(6, 156), 3);
    g.Move(-14, 156);  // 20 pixels beyond the field: the edge stays
    EXPECT_EQ(g.Window().left, 6);
    EXPECT_EQ(g.LastPoint(), (PixelPoint{-14, 156}));
    g.Move(-4, 156);  // 10 back: the edge follows by the whole delta
    EXPECT_EQ(g.Window().left, 16);
    g.Release();
    EXPECT_FALSE(g.Move(40, 40));  // no drag: only the position is kept
    EXPECT_EQ(g.LastPoint(), (PixelPoint{40, 40}));
    EXPECT_EQ(g.Window().left, 16);
}

TEST_F(WindowGeometryTest, ValuesTruncateTowardTheirOwnSide) {
    Setup(true, false);
    Drag(3, {{2, 0}});
    Drag(4, {{-2, 0}});
    EXPECT_EQ(g.Values()[0], -98);  // trunc(-100 + 200 / 300 * 2)
    EXPECT_EQ(g.Values()[2], 98);   // trunc(100 - 1.33)
    Drag(1, {{0, 2}});
    EXPECT_EQ(g.Values()[1], 98);  // top is 100, values grow upwards
    EXPECT_EQ(g.Values()[3], -100);
}

// Values placed by SetValues that pixels cannot give back (37 places the left edge at 211,
// which reads as 36): a drag step recomputes only the edges it moves, and every other edge keeps
// its value exactly, also over later steps.
TEST_F(WindowGeometryTest, ADragStepChangesOnlyTheEdgesItMoves) {
    const struct {
        const char* name;
        bool keepOrder, symmetric;
        EdgeValues range, values;
        int handle;
        PixelPoint step;
        EdgeValues after;
    } cases[] = {
        {"right edge",
         true,
         false,
         {-100, 100, 100, -100},
         {37, 100, 100, 37},
         4,
         {-20, 0},
         {37, 100, 86, 37}},  // trunc(100 - 200 / 300 * 20)
        {"top edge of an inverted window",
         false,
         false,
         {-100, 100, 100, -100},
         {37, -37, -37, 37},
         1,
         {0, 10},
         {37, -43, -37, 37}},  // trunc(100 - 2 / 3 * 215)
        {"centre sideways",
         false,
         false,
         {-100, 100, 100, -100},
         {37, -37, -37, 37},
         8,
         {9, 0},
         {42, -37, -30, 37}},  // trunc(-100 + 2 / 3 * 214), trunc(100 - 2 / 3 * 196)
        {"symmetric top edge",
         false,
         true,
         {-100, -100, 100, 100},
         {37, 37, -37, -37},
         1,
         {0, 4},
         {37, 39, -37, -39}},  // trunc(-100 + 2 / 3 * 209) and its mirror
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Setup(c.keepOrder, c.symmetric, c.range);
        g.SetValues(c.values);
        Drag(c.handle, {c.step});
        EXPECT_EQ(g.Values(), c.after);
        // A step that moves nothing changes nothing.
        Drag(c.handle, {{0, 0}});
        EXPECT_EQ(g.Values(), c.after);
    }
}

TEST_F(WindowGeometryTest, WindowFromValues) {
    const struct {
        bool symmetric;
        EdgeValues range;
        EdgeValues values;
        PixelRect window;
    } cases[] = {
        {false, {-100, 100, 100, -100}, {-100, 100, 100, -100}, {6, 6, 306, 306}},
        {false, {-100, 100, 100, -100}, {-98, 98, 98, -98}, {9, 9, 303, 303}},
        {false, {-100, 100, 100, -100}, {50, -20, -50, 20}, {231, 186, 81, 126}},
        // Beyond the range: beyond the field, no clamping.
        {false, {-100, 100, 100, -100}, {-200, 100, 100, -100}, {-144, 6, 306, 306}},
        // Equal minimum and maximum leave that axis at the full field.
        {false, {0, 100, 0, -100}, {50, 0, 70, -50}, {6, 156, 306, 231}},
        {true, {-100, -100, 100, 100}, {-100, -100, 100, 100}, {6, 6, 306, 306}},
        {true, {-100, -100, 100, 100}, {-50, 0, 999, 999}, {81, 156, 231, 156}},
        {true, {-100, -100, 100, 100}, {20, 0, -20, 0}, {186, 156, 126, 156}},  // X = -20
        {true, {-100, -100, 0, 0 + 0}, {-100, -100, 0, 0}, {6, 6, 306, 306}},
    };
    for (const auto& c : cases) {
        g.SetValueRange(c.range[0], c.range[1], c.range[2], c.range[3]);
        g.Configure(312, 312, 6, false, c.symmetric);
        g.SetValues(c.values);
        EXPECT_EQ(g.Window(), c.window)
            << c.values[0] << ',' << c.values[1] << ',' << c.values[2] << ',' << c.values[3];
        EXPECT_EQ(g.Values(), c.values);  // what the window stands for, exactly
    }
}

TEST_F(WindowGeometryTest, TinyControlAndHugeValuesKeepTheOldValues) {
    // Smaller than its two margins: a field without width or height.
    g.SetValueRange(-100, 100, 100, -100);
    g.Configure(12, 12, 6, false, false);
    EXPECT_EQ(g.Values(), (EdgeValues{-100, 100, 100, -100}));  // the whole field
    g.Move(6, 6);
    ASSERT_GE(g.Press(6, 6), 0);
    EXPECT_TRUE(g.Move(3, 3));
    EXPECT_EQ(g.Values(), (EdgeValues{-100, 100, 100, -100}));

    // Values that would put an edge beyond the int range, or absurdly far out, leave the window
    // as it was.
    g.SetValueRange(0, 0, 1, 1);
    g.Configure(312, 312, 6, false, false);
    g.SetValues({INT_MAX, INT_MIN, INT_MIN, INT_MAX});
    EXPECT_EQ(g.Window(), R(6, 6, 306, 306));
    // Within int, but so far out that the handle squares around it would not be.
    g.SetValues({7000000, 0, 1, 1});
    EXPECT_EQ(g.Window(), R(6, 6, 306, 306));
    g.SetValues({2, 0, 1, 1});  // still beyond the field, and placed
    EXPECT_EQ(g.Window(), R(606, 6, 306, 306));
    g.Configure(312, 312, 6, false, true);
    g.SetValues({INT_MAX, INT_MIN, 0, 0});
    EXPECT_EQ(g.Window(), R(6, 6, 306, 306));
}

}  // namespace
}  // namespace korva
