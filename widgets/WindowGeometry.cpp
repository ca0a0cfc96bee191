#include "widgets/WindowGeometry.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace korva {
namespace {

bool Contains(const PixelRect& r, int x, int y) {
    return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}

// Truncation toward zero of a double, or nothing when the result is no int at all (the field
// has no width, or the values lie far outside the range): converting those would be undefined.
bool TruncToInt(double value, int& out) {
    if (!std::isfinite(value)) return false;
    const double t = std::trunc(value);
    if (t < static_cast<double>(INT_MIN) || t > static_cast<double>(INT_MAX)) return false;
    out = static_cast<int>(t);
    return true;
}

// Far beyond any screen, yet small enough that handle squares and drag sums stay in int.
constexpr long long kFarOutside = 1 << 24;

// An edge at base + offset, unless that lies absurdly far outside.
bool EdgeAt(int base, int offset, int& out) {
    const long long edge = static_cast<long long>(base) + offset;
    if (edge < -kFarOutside || edge > kFarOutside) return false;
    out = static_cast<int>(edge);
    return true;
}

}  // namespace

void WindowGeometry::SetValueRange(int minX, int minY, int maxX, int maxY) {
    minX_ = minX;
    minY_ = minY;
    maxX_ = maxX;
    maxY_ = maxY;
}

void WindowGeometry::Configure(int clientWidth, int clientHeight, int margin, bool keepOrder,
                               bool symmetric) {
    clientWidth_ = clientWidth;
    clientHeight_ = clientHeight;
    margin_ = margin;
    window_ = {margin, margin, clientWidth - margin, clientHeight - margin};
    field_ = window_;
    // The whole field stands for exactly the range.
    values_ = {minX_, minY_, maxX_, maxY_};
    keepOrder_ = keepOrder;
    symmetric_ = symmetric;
    LayoutHandles();
}

void WindowGeometry::SetValues(const EdgeValues& v) {
    const double fw = static_cast<double>(field_.right) - field_.left;
    const double fh = static_cast<double>(field_.bottom) - field_.top;
    const double rangeX = static_cast<double>(maxX_) - minX_;
    const double rangeY = static_cast<double>(maxY_) - minY_;
    PixelRect w = window_;
    if (maxX_ == minX_) {
        w.left = field_.left;
        w.right = field_.right;
    } else if (symmetric_) {
        int d = 0;
        if (TruncToInt(fw / rangeX * (static_cast<double>(v[0]) - minX_), d)) {
            int l = 0, r = 0;
            if (EdgeAt(field_.left, d, l) && d != INT_MIN && EdgeAt(field_.right, -d, r)) {
                w.left = l;
                w.right = r;
            }
        }
    } else {
        const double sx = fw / rangeX;
        int dl = 0, dr = 0, l = 0, r = 0;
        if (TruncToInt(sx * (static_cast<double>(v[0]) - minX_), dl) && EdgeAt(field_.left, dl, l))
            w.left = l;
        if (TruncToInt(sx * (static_cast<double>(v[2]) - maxX_), dr) && EdgeAt(field_.right, dr, r))
            w.right = r;
    }
    if (maxY_ == minY_) {
        w.top = field_.top;
        w.bottom = field_.bottom;
    } else if (symmetric_) {
        int e = 0;
        if (TruncToInt(fh / rangeY * (static_cast<double>(v[1]) - minY_), e)) {
            int t = 0, b = 0;
            if (EdgeAt(field_.top, e, t) && e != INT_MIN && EdgeAt(field_.bottom, -e, b)) {
                w.top = t;
                w.bottom = b;
            }
        }
    } else {
        const double sy = fh / rangeY;
        int dt = 0, db = 0, t = 0, b = 0;
        if (TruncToInt(sy * (static_cast<double>(v[1]) - minY_), dt) && EdgeAt(field_.top, dt, t))
            w.top = t;
        if (TruncToInt(sy * (static_cast<double>(v[3]) - maxY_), db) &&
            EdgeAt(field_.bottom, db, b))
            w.bottom = b;
    }
    window_ = w;
    // The window now stands for these values; a drag step recomputes only the edges it moves,
    // since pixels and values do not convert back and forth without loss.
    values_ = v;
    LayoutHandles();
}

void WindowGeometry::LayoutHandles() {
    const int l = window_.left, t = window_.top, r = window_.right, b = window_.bottom;
    // Sums in 64 bits: edges placed far outside the field must not overflow.
    const int mx = static_cast<int>((static_cast<long long>(l) + r) / 2);
    const int my = static_cast<int>((static_cast<long long>(t) + b) / 2);
    centres_ = {{{l, t}, {mx, t}, {r, t}, {l, my}, {r, my}, {l, b}, {mx, b}, {r, b}, {mx, my}}};
}

bool WindowGeometry::HandleExists(int index) const {
    if (index < 0 || index >= kHandleCount) return false;
    return !(symmetric_ && index == kCentreHandle);
}

PixelRect WindowGeometry::HandleRect(int index) const {
    if (index < 0 || index >= kHandleCount) return {};
    const PixelPoint c = centres_[static_cast<std::size_t>(index)];
    return {c.x - margin_, c.y - margin_, c.x + margin_, c.y + margin_};
}

HandleCursor WindowGeometry::CursorOf(int index) {
    switch (index) {
        case 0:
        case 7:
            return HandleCursor::SizeNWSE;
        case 1:
        case 6:
            return HandleCursor::SizeNS;
        case 2:
        case 5:
            return HandleCursor::SizeNESW;
        case 3:
        case 4:
            return HandleCursor::SizeWE;
        default:
            return HandleCursor::SizeAll;
    }
}

int WindowGeometry::Press(int x, int y) {
    // A press can come without a move to the same place first (a touch, a synthetic click):
    // the drag must start from here, not from wherever the pointer was seen last.
    last_ = {x, y};
    if (HandleExists(lastHandle_) && Contains(HandleRect(lastHandle_), x, y)) {
        activeHandle_ = lastHandle_;
    } else {
        // Every hit takes over in turn, so the highest-numbered handle under the press wins.
        for (int i = 0; i < kHandleCount; ++i) {
            if (!HandleExists(i) || !Contains(HandleRect(i), x, y)) continue;
            activeHandle_ = i;
            lastHandle_ = i;
        }
    }
    if (activeHandle_ >= 0) dragging_ = true;
    return activeHandle_;
}

void WindowGeometry::Release() {
    activeHandle_ = -1;
    dragging_ = false;
}

int WindowGeometry::CursorHandle(int x, int y) const {
    if (HandleExists(lastHandle_) && Contains(HandleRect(lastHandle_), x, y)) return lastHandle_;
    for (int i = 0; i < kHandleCount; ++i)
        if (HandleExists(i) && Contains(HandleRect(i), x, y)) return i;
    return -1;
}

bool WindowGeometry::Move(int x, int y) {
    const bool step = dragging_ && HandleExists(activeHandle_);
    if (step) {
        // Deltas from the last position seen, clamped or not: a clamped edge and the pointer
        // drift apart, and the edge follows again only by later deltas.
        const PixelRect before = window_;
        DragStep(x - last_.x, y - last_.y);
        LayoutHandles();
        ComputeValues(before);
    }
    last_ = {x, y};
    return step;
}

bool WindowGeometry::Nudge(int handle, int dx, int dy) {
    if (dragging_ || !HandleExists(handle)) return false;
    activeHandle_ = handle;
    const PixelRect before = window_;
    DragStep(dx, dy);
    activeHandle_ = -1;
    LayoutHandles();
    ComputeValues(before);
    return true;
}

int WindowGeometry::ClampTop(int d) const {
    const int t = window_.top;
    if (keepOrder_ && t + d > window_.bottom) return window_.bottom - t;
    if (t + d < field_.top) return field_.top - t;
    if (!keepOrder_ && t + d > field_.bottom) return field_.bottom - t;
    return d;
}

int WindowGeometry::ClampBottom(int d) const {
    const int b = window_.bottom;
    if (keepOrder_ && b + d < window_.top) return window_.top - b;
    if (b + d > field_.bottom) return field_.bottom - b;
    if (!keepOrder_ && b + d < field_.top) return field_.top - b;
    return d;
}

int WindowGeometry::ClampLeft(int d) const {
    const int l = window_.left;
    if (keepOrder_ && l + d > window_.right) return window_.right - l;
    if (l + d < field_.left) return field_.left - l;
    if (!keepOrder_ && l + d > field_.right) return field_.right - l;
    return d;
}

int WindowGeometry::ClampRight(int d) const {
    const int r = window_.right;
    if (keepOrder_ && r + d < window_.left) return window_.left - r;
    if (r + d > field_.right) return field_.right - r;
    if (!keepOrder_ && r + d < field_.left) return field_.left - r;
    return d;
}

void WindowGeometry::DragStep(int dx, int dy) {
    PixelRect& w = window_;
    const bool sym = symmetric_;
    switch (activeHandle_) {
        case 0:
        case 2:
        case 5:
        case 7: {
            // Corners: each delta clamped with the corner's own edge; in symmetric mode the
            // opposite edges follow by the same clamped deltas.
            const bool top = activeHandle_ == 0 || activeHandle_ == 2;
            const bool left = activeHandle_ == 0 || activeHandle_ == 5;
            const int cy = top ? ClampTop(dy) : ClampBottom(dy);
            const int cx = left ? ClampLeft(dx) : ClampRight(dx);
            (top ? w.top : w.bottom) += cy;
            (left ? w.left : w.right) += cx;
            if (sym) {
                (top ? w.bottom : w.top) -= cy;
                (left ? w.right : w.left) -= cx;
            }
            break;
        }
        case 1:
            w.top += ClampTop(dy);
            if (sym) w.bottom += ClampBottom(-dy);
            break;
        case 6:
            w.bottom += ClampBottom(dy);
            if (sym) w.top += ClampTop(-dy);
            break;
        case 3:
            w.left += ClampLeft(dx);
            if (sym) w.right += ClampRight(-dx);
            break;
        case 4:
            w.right += ClampRight(dx);
            if (sym) w.left += ClampLeft(-dx);
            break;
        case kCentreHandle: {
            const int top = ClampTop(dy), bottom = ClampBottom(dy);
            const int my =
                dy > 0 ? std::min(top, bottom) : (dy < 0 ? std::max(top, bottom) : bottom);
            const int right = ClampRight(dx), left = ClampLeft(dx);
            const int mx = dx > 0 ? std::min(right, left) : (dx < 0 ? std::max(right, left) : left);
            w.left += mx;
            w.right += mx;
            w.top += my;
            w.bottom += my;
            break;
        }
        default:
            break;
    }
}

void WindowGeometry::ComputeValues(const PixelRect& before) {
    const PixelPoint tl = centres_[0];
    const PixelPoint br = centres_[7];
    const double fw = static_cast<double>(field_.right) - field_.left;
    const double fh = static_cast<double>(field_.bottom) - field_.top;
    const double sx = (static_cast<double>(maxX_) - minX_) / fw;
    const double sy = (static_cast<double>(maxY_) - minY_) / fh;
    // Only an edge that moved gets a value from its pixel: the others keep theirs exactly, or a
    // step of one edge would send its neighbours back to the head a unit off. A field without
    // width or height (a control smaller than its two margins) gives no values: they stay as
    // they were instead of dividing by zero.
    int v = 0;
    if (window_.left != before.left &&
        TruncToInt(minX_ + sx * (static_cast<double>(tl.x) - field_.left), v))
        values_[0] = v;
    if (window_.top != before.top &&
        TruncToInt(minY_ + sy * (static_cast<double>(tl.y) - field_.top), v))
        values_[1] = v;
    if (window_.right != before.right &&
        TruncToInt(maxX_ - sx * (static_cast<double>(field_.right) - br.x), v))
        values_[2] = v;
    if (window_.bottom != before.bottom &&
        TruncToInt(maxY_ - sy * (static_cast<double>(field_.bottom) - br.y), v))
        values_[3] = v;
}

WindowDrawing PlanDrawing(const WindowGeometry& g) {
    WindowDrawing d;
    d.client = g.Client();
    d.field = g.Field();
    const PixelRect w = g.Window();
    const int x0 = w.left, y0 = w.top, x1 = w.right, y1 = w.bottom;
    d.fx = x0 > x1 ? 1 : 0;
    d.fy = y0 > y1 ? 1 : 0;
    d.window = {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    const int ox0 = x0 - d.fx, oy0 = y0 - d.fy, ox1 = x1 + d.fx - 1, oy1 = y1 + d.fy - 1;
    d.outline = {{{ox0, oy0}, {ox1, oy0}, {ox1, oy1}, {ox0, oy1}}};
    for (int i = 0; i < WindowGeometry::kHandleCount; ++i)
        if (g.HandleExists(i))
            d.handles[static_cast<std::size_t>(d.handleCount++)] = g.HandleRect(i);
    if (g.Symmetric()) {
        // The picture is stretched onto the window itself, mirrored when it is inverted; a
        // stretch to a negative width from x0 - 1 covers exactly the columns x1 .. x0 - 1.
        d.pictureTarget = d.window;
        d.pictureMirrorX = d.fx == 1;
        d.pictureMirrorY = d.fy == 1;
        d.pictureClipToWindow = false;
    } else {
        // A fixed picture over the field; the window shows the part of it that lies inside.
        d.pictureTarget = {d.field.left - d.fx, d.field.top - d.fy, d.field.right - d.fx,
                           d.field.bottom - d.fy};
        d.pictureClipToWindow = true;
    }
    return d;
}

}  // namespace korva
