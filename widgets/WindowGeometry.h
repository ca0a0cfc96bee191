#pragma once
// What the window editor knows without the toolkit: a window (rectangle) inside a field, its
// nine handles, which handle a press or the pointer is on, how a drag step moves the edges, and
// how the edges convert to the owner's value quadruple and back.

#include <array>

#include "widgets/PixelRect.h"

namespace korva {

// The shape the pointer takes over a handle.
enum class HandleCursor { SizeNWSE, SizeNS, SizeNESW, SizeWE, SizeAll };

struct PixelPoint {
    int x = 0;
    int y = 0;
    bool operator==(const PixelPoint& o) const { return x == o.x && y == o.y; }
};

// Left, top, right, bottom: of a window in pixels or of the values the owner works in.
using EdgeValues = std::array<int, 4>;

class WindowGeometry {
public:
    static constexpr int kHandleCount = 9;
    static constexpr int kCentreHandle = 8;

    // The values at the field's left, top, right and bottom edges; they need not be ordered.
    void SetValueRange(int minX, int minY, int maxX, int maxY);
    // The window becomes the whole field: the client area shrunk by `margin` on every side; the
    // values become the range's.
    void Configure(int clientWidth, int clientHeight, int margin, bool keepOrder, bool symmetric);
    // Places the window from values; no clamping, so values beyond the range place edges
    // beyond the field. `Values()` becomes `values`: the edges a later drag step leaves where
    // they are keep them exactly.
    void SetValues(const EdgeValues& values);

    // Left button pressed at (x, y): picks the handle to drag, or none (returns -1).
    int Press(int x, int y);
    void Release();
    // A mouse move: while dragging, one drag step (returns true; the owner then redraws and
    // tells its page); otherwise only the position is remembered.
    bool Move(int x, int y);
    // The handle whose cursor the pointer at (x, y) shows, or -1.
    int CursorHandle(int x, int y) const;
    // A drag step of `handle` by (dx, dy) pixels without the mouse, with the same limits as a
    // drag (the keyboard's way to move the window). False, and nothing moves, while the mouse
    // drags or when the handle does not take part.
    bool Nudge(int handle, int dx, int dy);

    // Whether a handle takes part at all (the centre handle does not in symmetric mode).
    bool HandleExists(int index) const;
    PixelRect HandleRect(int index) const;
    static HandleCursor CursorOf(int index);

    const PixelRect& Window() const { return window_; }
    const PixelRect& Field() const { return field_; }
    PixelRect Client() const { return {0, 0, clientWidth_, clientHeight_}; }
    const EdgeValues& Values() const { return values_; }
    int Margin() const { return margin_; }
    bool KeepOrder() const { return keepOrder_; }
    bool Symmetric() const { return symmetric_; }
    bool Dragging() const { return dragging_; }
    int ActiveHandle() const { return activeHandle_; }
    int LastHandle() const { return lastHandle_; }
    PixelPoint LastPoint() const { return last_; }

private:
    void LayoutHandles();
    void DragStep(int dx, int dy);
    // Values of the edges that moved since `before`.
    void ComputeValues(const PixelRect& before);
    int ClampTop(int d) const;
    int ClampBottom(int d) const;
    int ClampLeft(int d) const;
    int ClampRight(int d) const;

    std::array<PixelPoint, kHandleCount> centres_{};
    int minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
    int clientWidth_ = 0, clientHeight_ = 0;
    PixelRect window_;
    PixelRect field_;
    EdgeValues values_{0, 0, 0, 0};
    int margin_ = 1;
    int activeHandle_ = -1;
    int lastHandle_ = -1;
    bool dragging_ = false;
    bool keepOrder_ = false;
    bool symmetric_ = false;
    PixelPoint last_;
};

// Where the editor paints, worked out from the geometry so that the widget only draws.
struct WindowDrawing {
    PixelRect client;
    PixelRect field;
    // The window as a normal rectangle (left <= right), whichever way round its edges lie.
    PixelRect window;
    // One pixel of shift for an inverted window, so its outline stays on the window's pixels.
    int fx = 0;
    int fy = 0;
    // The closed outline's four corners.
    std::array<PixelPoint, 4> outline{};
    // The handle squares that are cut out of every fill and drawn last, in order.
    std::array<PixelRect, WindowGeometry::kHandleCount> handles{};
    int handleCount = 0;
    // The picture's target (normalised) and whether it is mirrored along each axis; it is
    // clipped to the window (fixed picture) or to the client area (picture scales with the
    // window).
    PixelRect pictureTarget;
    bool pictureMirrorX = false;
    bool pictureMirrorY = false;
    bool pictureClipToWindow = true;
};

WindowDrawing PlanDrawing(const WindowGeometry& geometry);

}  // namespace korva
