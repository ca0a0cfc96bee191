/*
 * Draws the fault grid from a FaultGridMarks and a layout that LayoutFaultGrid computes from text
 * widths measured in the widget's font. The font is measured on construction and again on each
 * font change. Every paint computes the geometry afresh from the current size. Every change of
 * marks rebuilds the accessible description and schedules a repaint.
 */
#include "errors/FaultGrid.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include "widgets/Colors.h"
#include "widgets/ControlName.h"

namespace korva {

namespace {
constexpr std::uint32_t kFrameColor = 0x646464;
constexpr std::uint32_t kMarkColor = colorref::kRed;

QRect ToQRect(const PixelRect& r) {
    return QRect(r.left, r.top, r.Width(), r.Height());
}

void Frame(QPainter& painter, const PixelRect& r) {
    if (r.IsEmpty()) return;
    // QPainter strokes a rectangle one pixel wider and taller than its size with a one-pixel pen,
    // so shrinking by one keeps the outline inside r.
    painter.drawRect(r.left, r.top, r.Width() - 1, r.Height() - 1);
}
}  // namespace

CFaultGrid::CFaultGrid(QWidget* parent) : QWidget(parent) {
    NameControl(this, "errorHistory.grid", 1050);
    setAccessibleName(QStringLiteral("Error history grid"));
    setFont(QFont(QStringLiteral("Arial"), 9));
    // Measured after setFont, so the widths are those of the font the grid draws with.
    MeasureText();
    UpdateDescription();
}

void CFaultGrid::MarkCell(int fault, int source, bool flag) {
    if (!marks_.MarkCell(fault, source, flag)) return;
    UpdateDescription();
    update();
}

QSize CFaultGrid::sizeHint() const {
    return QSize(FaultGridMinimumWidth(text_), 127);
}

QSize CFaultGrid::minimumSizeHint() const {
    // Narrower, the columns would cut the last fault names.
    return sizeHint();
}

FaultGridGeometry CFaultGrid::Layout() const {
    return LayoutFaultGrid(PixelRect{0, 0, width(), height()}, text_);
}

void CFaultGrid::MeasureText() {
    const QFontMetrics metrics = fontMetrics();
    // The lambda holds metrics by reference, which holds because MeasureFaultGridText calls it
    // only before returning.
    text_ = MeasureFaultGridText([&metrics](const std::string& text) {
        return metrics.horizontalAdvance(QString::fromStdString(text));
    });
}

void CFaultGrid::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        MeasureText();
        // updateGeometry lets the surrounding layout pick up the new sizeHint, which follows the
        // measured widths.
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

void CFaultGrid::UpdateDescription() {
    const QString description = QString::fromStdString(marks_.Describe());
    // Screen readers are told only when the words actually change.
    if (description == accessibleDescription()) return;
    setAccessibleDescription(description);
    QAccessibleEvent event(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

void CFaultGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const PixelRect client{0, 0, width(), height()};
    const FaultGridGeometry grid = Layout();
    const QColor face = colors::ButtonFace();
    const QColor line = FromColorRef(kFrameColor);

    painter.fillRect(rect(), face);
    painter.setPen(line);
    painter.setBrush(Qt::NoBrush);
    Frame(painter, grid.header);
    Frame(painter, grid.nameColumn);
    for (const PixelRect& row : grid.rows) Frame(painter, row);

    painter.setPen(palette().color(QPalette::WindowText));
    painter.setBackground(face);
    // With an opaque background each text is laid on the face colour, hiding any frame line
    // beneath it.
    painter.setBackgroundMode(Qt::OpaqueMode);
    const int textFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    for (int i = 0; i < 5; ++i) {
        painter.drawText(ToQRect(grid.nameText[i]), textFlags,
                         QLatin1String(kFaultGridRowNames[i]));
    }
    painter.drawText(ToQRect(grid.headerText), textFlags,
                     QString::fromStdString(FaultGridHeader()));
    painter.setBackgroundMode(Qt::TransparentMode);

    painter.setPen(line);
    // With the mark brush set, Frame fills each marked cell and outlines it in the frame colour.
    painter.setBrush(FromColorRef(kMarkColor));
    for (int fault = 0; fault < kFaultCount; ++fault) {
        for (int source = 0; source < kSourceCount; ++source) {
            if (!marks_.IsMarked(fault, source)) continue;
            Frame(painter, FaultCellRect(grid, client, fault, source));
        }
    }

    painter.setBrush(Qt::NoBrush);
    // Drawn last, so the column edges stay visible over the filled cells.
    for (int k = 0; k < 9; ++k) {
        const int x = grid.columnEdges[k];
        painter.drawLine(x, client.top, x, client.bottom - 1);
    }
}

}  // namespace korva
