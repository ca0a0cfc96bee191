/*
 * Draws and drives the window editor. Mouse and key events go to WindowGeometry, which moves the
 * window's edges and keeps its values, and paintEvent draws what PlanDrawing works out from that
 * geometry. SetValueRange must come before Configure, because Configure resets the values to the
 * range and the window to the field of the control's current size. After each step that moves the
 * window, Moved redraws, rewrites the accessible description and calls the change handler. The
 * background is kept decoded, as mirrored copies made on first use and as one scaled copy; all of
 * these are dropped when a new picture is set.
 */
#include "widgets/WindowEditor.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QRegion>
#include <map>

#include "res/Resources.h"
#include "widgets/FocusFrame.h"

namespace korva {
namespace {

// PixelRect right and bottom are exclusive (Contains tests x < right), so the width is right -
// left: {2, 3, 10, 8} becomes an 8 by 5 QRect at (2, 3).
QRect ToQRect(const PixelRect& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

Qt::CursorShape ShapeOf(HandleCursor cursor) {
    switch (cursor) {
        case HandleCursor::SizeNWSE:
            return Qt::SizeFDiagCursor;
        case HandleCursor::SizeNS:
            return Qt::SizeVerCursor;
        case HandleCursor::SizeNESW:
            return Qt::SizeBDiagCursor;
        case HandleCursor::SizeWE:
            return Qt::SizeHorCursor;
        case HandleCursor::SizeAll:
            break;
    }
    // SizeAll, the centre handle's shape, reaches this return through the break.
    return Qt::SizeAllCursor;
}

QString DescribeEdges(const EdgeValues& v) {
    return QStringLiteral("Left %1, Upper %2, Right %3, Lower %4")
        .arg(v[0])
        .arg(v[1])
        .arg(v[2])
        .arg(v[3]);
}

}  // namespace

CWindowEditor::CWindowEditor(QWidget* parent) : QWidget(parent) {
    // Moves without a button are needed too: they keep the last pointer position and the cursor.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Describe calls describer_ without a check, so it is never left empty; SetDescriber falls
    // back to DescribeEdges for an empty one.
    describer_ = DescribeEdges;
}

void CWindowEditor::SetValueRange(int left, int top, int right, int bottom) {
    geometry_.SetValueRange(left, top, right, bottom);
}

bool CWindowEditor::LoadBackground(const QString& resource) {
    // The geometry pages show the same field picture: one decoded copy, in the format the
    // editor keeps, is shared by all of them (SetBackground's conversion is then a plain copy).
    // Only the program's own resources are kept: a file on disk may change under its name.
    static std::map<QString, QImage> loaded;
    const auto found = loaded.find(resource);
    if (found != loaded.end()) {
        SetBackground(found->second);
        return true;
    }
    InitResources();
    // A missing or unreadable resource gives a null image: nothing is cached and the current
    // background stays as it was.
    const QImage picture = QImage(resource).convertToFormat(QImage::Format_RGB32);
    if (picture.isNull()) return false;
    // A path without the leading ':' is decoded again on every call and never stored.
    if (resource.startsWith(QLatin1Char(':'))) loaded.emplace(resource, picture);
    SetBackground(picture);
    return true;
}

void CWindowEditor::SetBackground(const QImage& picture) {
    // An image already in RGB32, as cached ones are, is copied without conversion; the mirrored
    // and scaled copies belong to the old picture, so they are emptied and remade on demand.
    background_ = picture.convertToFormat(QImage::Format_RGB32);
    for (QImage& m : mirrored_) m = QImage();
    scaled_ = QImage();
}

void CWindowEditor::SetColors(const QColor& margin, const QColor& hatch, const QColor& outline,
                              const QColor& window) {
    marginColor_ = margin;
    hatchColor_ = hatch;
    outlineColor_ = outline;
    windowColor_ = window;
}

void CWindowEditor::Configure(int margin, bool keepOrder, bool symmetric, bool showBitmap) {
    // Takes width() and height() as they are now, so the field is laid out at whatever size the
    // control has at this call.
    geometry_.Configure(width(), height(), margin, keepOrder, symmetric);
    showBitmap_ = showBitmap;
}

void CWindowEditor::SetValues(const EdgeValues& values) {
    geometry_.SetValues(values);
    Describe(values);
    update();
}

void CWindowEditor::SetDescriber(Describer describer) {
    describer_ = describer ? std::move(describer) : Describer(DescribeEdges);
}

void CWindowEditor::Describe(const EdgeValues& values) {
    setAccessibleDescription(describer_(values));
}

const QImage& CWindowEditor::Picture(bool mirrorX, bool mirrorY) {
    if (!mirrorX && !mirrorY) return background_;
    // Same order as mirrored_: 0 for x only, 1 for y only, 2 for both.
    const int index = mirrorX && mirrorY ? 2 : (mirrorX ? 0 : 1);
    if (mirrored_[index].isNull()) mirrored_[index] = background_.mirrored(mirrorX, mirrorY);
    return mirrored_[index];
}

const QImage& CWindowEditor::ScaledPicture(const QSize& size, bool mirrorX, bool mirrorY) {
    // With a fixed picture the target is always the field, so a whole drag reuses one scaled
    // image; in symmetric mode the target follows the window, so each step that resizes it scales
    // again.
    if (scaled_.size() != size || scaledMirrorX_ != mirrorX || scaledMirrorY_ != mirrorY) {
        scaled_ =
            Picture(mirrorX, mirrorY).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        scaledMirrorX_ = mirrorX;
        scaledMirrorY_ = mirrorY;
    }
    return scaled_;
}

void CWindowEditor::Paint(QPainter& p) {
    const WindowDrawing d = PlanDrawing(geometry_);
    const QRegion client(ToQRect(d.client));
    const QRegion field(ToQRect(d.field));
    const QRegion window(ToQRect(d.window));
    QRegion handles;
    for (int i = 0; i < d.handleCount; ++i) handles += ToQRect(d.handles[std::size_t(i)]);
    // The handle squares are left out of every fill: they are drawn once, on top.
    const QRegion margin = client.subtracted(field).subtracted(handles);
    const QRegion outside = field.subtracted(window).subtracted(handles);
    const QRegion clientCut = client.subtracted(handles);
    const QRegion windowCut = window.subtracted(handles);

    p.setClipRegion(margin);
    p.fillRect(ToQRect(d.client), marginColor_);
    p.setClipRegion(outside);
    p.fillRect(ToQRect(d.field), Qt::white);
    p.fillRect(ToQRect(d.field), QBrush(hatchColor_, Qt::DiagCrossPattern));

    if (showBitmap_ && !background_.isNull()) {
        // A fixed picture spans the whole field and only the window's part may show; a picture
        // stretched onto the window already covers only the window, so the client area is enough.
        p.setClipRegion(d.pictureClipToWindow ? windowCut : clientCut);
        const QRect target = ToQRect(d.pictureTarget);
        if (!target.isEmpty())
            p.drawImage(target.topLeft(),
                        ScaledPicture(target.size(), d.pictureMirrorX, d.pictureMirrorY));
    } else {
        p.setClipRegion(clientCut);
        p.fillRect(ToQRect(d.window), windowColor_);
    }
    // The outline and the handles cross the clipped regions, so clipping must be off for them.
    p.setClipping(false);

    p.setRenderHint(QPainter::Antialiasing, false);
    // Cosmetic pens without antialiasing keep the outline and the handle borders on whole pixels.
    p.setPen(QPen(outlineColor_, 0));
    p.setBrush(Qt::NoBrush);
    QPolygon outline;
    for (const PixelPoint& corner : d.outline) outline << QPoint(corner.x, corner.y);
    p.drawPolygon(outline);

    p.setPen(QPen(Qt::black, 0));
    p.setBrush(Qt::white);
    for (int i = 0; i < d.handleCount; ++i) {
        const PixelRect& h = d.handles[std::size_t(i)];
        // drawRect with a pen covers width + 1 columns, so 1 is taken off: with margin 3 the
        // handle spans 6 pixels and QRect(x, y, 5, 5) draws exactly those 6.
        p.drawRect(QRect(h.left, h.top, h.right - h.left - 1, h.bottom - h.top - 1));
    }
}

void CWindowEditor::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Paint(p);
    // In the margin around the field.
    if (HasKeyboardFocus(this)) DrawFocusFrame(p, rect(), palette());
}

void CWindowEditor::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    // Press records this point as the drag's start, so the first Move measures its delta from
    // here.
    geometry_.Press(at.x(), at.y());
    UpdateCursor(at.x(), at.y());
}

void CWindowEditor::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    geometry_.Release();
}

void CWindowEditor::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Move returns true only while a handle is dragged. On a plain hover it only remembers the
    // point, and the cursor follows what lies under the pointer.
    if (geometry_.Move(at.x(), at.y()))
        Moved();
    else
        UpdateCursor(at.x(), at.y());
}

void CWindowEditor::keyPressEvent(QKeyEvent* event) {
    int dx = 0, dy = 0;
    switch (event->key()) {
        case Qt::Key_Left:
            dx = -1;
            break;
        case Qt::Key_Right:
            dx = 1;
            break;
        case Qt::Key_Up:
            dy = -1;
            break;
        case Qt::Key_Down:
            dy = 1;
            break;
        default:
            return QWidget::keyPressEvent(event);
    }
    // In WindowGeometry's handle order, index 7 is centred at (right, bottom).
    constexpr int kLowerRightCorner = 7;
    const bool corner = (event->modifiers() & Qt::ShiftModifier) ||
                        !geometry_.HandleExists(WindowGeometry::kCentreHandle);
    // Nudge does nothing while the mouse drags, but the key is still accepted, so it does not
    // reach the parent.
    if (geometry_.Nudge(corner ? kLowerRightCorner : WindowGeometry::kCentreHandle, dx, dy))
        Moved();
    event->accept();
}

void CWindowEditor::Moved() {
    update();
    Describe(geometry_.Values());
    // Posted: the page reads the values once this step has finished.
    if (changed_) changed_();
}

void CWindowEditor::UpdateCursor(int x, int y) {
    const int handle = geometry_.CursorHandle(x, y);
    // Off every handle, the cursor goes back to the parent's.
    if (handle < 0)
        unsetCursor();
    else
        setCursor(ShapeOf(WindowGeometry::CursorOf(handle)));
}

}  // namespace korva
