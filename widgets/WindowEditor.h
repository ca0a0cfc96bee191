#pragma once
// The window editor: a rectangle inside a square field that the operator drags by its edges,
// corners or centre. It draws what WindowGeometry says and, after every drag step, posts
// kWindowChanged to its page, which then reads Values(). From the keyboard (it is a Tab stop)
// the arrows move the window and Shift+arrows move its lower right corner, a pixel a press;
// where the window has no centre to move (symmetric), the arrows move the corner too.

#include <QColor>
#include <QImage>
#include <QWidget>
#include <functional>

#include "widgets/WindowGeometry.h"

namespace korva {

class CWindowEditor : public QWidget {
    Q_OBJECT
public:
    using Describer = std::function<QString(const EdgeValues&)>;

    explicit CWindowEditor(QWidget* parent = nullptr);

    // Where the drag-step notification goes (the page's target); none: nobody is told.
    // Told after a drag step has moved the window; the page reads the values from the editor.
    void SetChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

    void SetValueRange(int left, int top, int right, int bottom);
    // A picture from the panel's resources (":/bitmaps/..."); false if there is none.
    bool LoadBackground(const QString& resource);
    // The picture the geometry pages show in the window: a projected laser figure.
    static QString FieldPicture() { return QStringLiteral(":/bitmaps/163-field.png"); }
    void SetBackground(const QImage& picture);
    void SetColors(const QColor& margin, const QColor& hatch, const QColor& outline,
                   const QColor& window);
    // The window becomes the whole field of the control's current size.
    void Configure(int margin, bool keepOrder, bool symmetric, bool showBitmap);
    // Places the window from values and redraws; Values() become them.
    void SetValues(const EdgeValues& values);
    const EdgeValues& Values() const { return geometry_.Values(); }
    const WindowGeometry& Geometry() const { return geometry_; }

    // How the accessible description words the shown values; by default
    // "Left l, Upper t, Right r, Lower b".
    void SetDescriber(Describer describer);

    // The whole picture, as a paint event draws it.
    void Paint(QPainter& painter);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // After a drag step, by mouse or keyboard: redraw, describe, tell the page.
    void Moved();
    void UpdateCursor(int x, int y);
    void Describe(const EdgeValues& values);
    const QImage& Picture(bool mirrorX, bool mirrorY);
    const QImage& ScaledPicture(const QSize& size, bool mirrorX, bool mirrorY);

    WindowGeometry geometry_;
    std::function<void()> changed_;
    Describer describer_;
    QImage background_;
    QImage mirrored_[3];  // x, y, both; made on first use
    // The picture as last drawn: a fixed picture keeps its size for the whole drag.
    QImage scaled_;
    bool scaledMirrorX_ = false;
    bool scaledMirrorY_ = false;
    bool showBitmap_ = false;
    QColor marginColor_{10, 180, 180};
    QColor hatchColor_{10, 180, 180};
    QColor outlineColor_{Qt::black};
    QColor windowColor_{Qt::white};
};

}  // namespace korva
