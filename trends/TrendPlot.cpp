/*
 * Paints one quantity from the reduction that the shared TrendView gives for this widget's column
 * count, and moves that view's cursor from keys and the mouse. Span, frame and cursor all live in
 * the view, so every plot that shares it draws the same moments. Refresh updates the screen
 * reader's description and asks for a repaint. Each cursor move made here emits cursorMoved so the
 * other plots can follow.
 */
#include "trends/TrendPlot.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVector>
#include <algorithm>
#include <cmath>

#include "platform/DeviceText.h"
#include "trends/TrendFeed.h"
#include "trends/TrendTexts.h"
#include "trends/TrendView.h"
#include "widgets/Colors.h"

namespace korva {

namespace {
constexpr int kTopMargin = 3;
constexpr int kBottomMargin = 3;
// About one value line per this many pixels of height.
constexpr int kValueLinePitch = 26;
}  // namespace

CTrendPlot::CTrendPlot(Quantity quantity, const TrendFeed& feed, TrendView& view, QWidget* parent)
    : QWidget(parent), quantity_(quantity), feed_(feed), view_(view) {
    setAccessibleName(QString::fromLatin1(QuantityName(quantity)));
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(60);
    // Everything is painted here, over the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CTrendPlot::Refresh() {
    // Asked for the same column count that paintEvent uses, so the description and the picture
    // rest on the same frame.
    const TrendReduction& reduction = view_.Reduced(feed_.Store(), ColumnsFor(width()));
    const QString description =
        FromDeviceText(DescribeQuantity(quantity_, reduction, view_.Span()));
    // Only set when it changed, because Refresh runs for every new entry.
    if (description != accessibleDescription()) setAccessibleDescription(description);
    update();
}

void CTrendPlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    // A widget 400 wide gives 400 - 56 - 10 = 334 columns, one per pixel.
    const QRect area(kLeftMargin, kTopMargin, ColumnsFor(width()),
                     height() - kTopMargin - kBottomMargin);
    // Too narrow or too short for a plot: only the window colour is left.
    if (area.width() <= 0 || area.height() <= 4) return;
    p.fillRect(area, Qt::white);

    const TrendStore& store = feed_.Store();
    const TrendReduction& r = view_.Reduced(store, area.width());
    const TrendFrame& frame = r.Frame();
    const int columns = frame.columns;

    // The head's mode behind the readings, one rectangle per run of equal columns.
    int run = 0;
    // `run` is the first column of the current run; c runs one past the last column so the final
    // run is flushed without reading Back(columns). With modes A, A, B: c=1 continues, c=2 paints
    // [0,2), c=3 paints [2,3).
    for (int c = 1; c <= columns; ++c) {
        const ColumnBack& back = r.Back(run);
        if (c < columns && r.Back(c).mode == back.mode && r.Back(c).gap == back.gap) continue;
        const QRect band(area.left() + run, area.top(), c - run, area.height());
        // A mode of -1 (none known) leaves the white plot area showing.
        if (back.mode >= 0)
            p.fillRect(band, FromColorRef(ModeBandColorRef(static_cast<HeadMode>(back.mode))));
        if (back.gap) p.fillRect(band, QBrush(QColor(120, 120, 120), Qt::BDiagPattern));
        run = c;
    }

    const QColor grid(200, 200, 200);
    // One offset, taken at the frame's end, serves every tick.
    const int offset = feed_.Clock().utcOffset(frame.end);
    p.setPen(grid);
    // At least one line; 334 columns give 334 / 80 = 4.
    for (std::int64_t moment :
         MakeTimeTicks(frame, offset, std::max(1, columns / kTimeLinePitch)).moments) {
        const int x = area.left() + frame.ColumnOf(moment);
        p.drawLine(x, area.top(), x, area.bottom());
    }

    const auto low = r.Minimum(quantity_);
    const auto high = r.Maximum(quantity_);
    // With no reading, the scale is built from 0 and 0; it is then used only for the cursor's
    // line, never to place a value.
    const ValueScale scale =
        NiceScale(low ? *low : 0, high ? *high : 0, std::max(1, area.height() / kValueLinePitch));
    // The scale's ends lie a few pixels inside the frame, so that a reading on an end (0 W while
    // the head emits nothing) shows as a line rather than hiding in the border.
    const int inset = 3;
    // scale.high maps to top + 3 and scale.low to bottom - 3. For an area 100 high, the spread is
    // 100 - 1 - 6 = 93 pixels.
    auto y = [&](float v) {
        return area.top() + inset +
               static_cast<int>(std::lround((scale.high - v) / (scale.high - scale.low) *
                                            (area.height() - 1 - 2 * inset)));
    };
    const QString title =
        FromDeviceText(std::string(QuantityName(quantity_)) + " (" + QuantityUnit(quantity_) + ")");
    if (low && high) {
        const int decimals = scale.Decimals();
        const QFontMetrics metrics = fontMetrics();
        // Half a step of slack, so that a top line that a summed step misses by rounding is still
        // drawn.
        for (int i = 0; scale.low + i * scale.step <= scale.high + scale.step / 2; ++i) {
            const double v = scale.low + i * scale.step;
            const int at = y(static_cast<float>(v));
            p.setPen(grid);
            p.drawLine(area.left(), at, area.right(), at);
            p.setPen(palette().color(QPalette::WindowText));
            // Kept inside the widget: the top and bottom lines lie near its edges.
            const int top = std::clamp(at - metrics.height() / 2, 0, height() - metrics.height());
            const QRect label(0, top, kLeftMargin - 4, metrics.height());
            p.drawText(label, Qt::AlignRight | Qt::AlignVCenter, QString::number(v, 'f', decimals));
        }

        // Each column's range, and the line from the last reading of one column to the first of
        // the next where nothing came between them.
        QVector<QLine> lines;
        lines.reserve(2 * columns);
        // -1: no column has been drawn yet, so the first reading cannot join anything.
        int previousX = -1;
        int previousY = 0;
        for (int c = 0; c < columns; ++c) {
            const ColumnRange& range = r.Range(quantity_, c);
            // An empty column keeps the previous point; whether the next line bridges it is
            // decided by the reduction's joinsPrevious.
            if (range.Empty()) continue;
            const int x = area.left() + c;
            if (range.joinsPrevious && previousX >= 0)
                lines.append(QLine(previousX, previousY, x, y(range.first)));
            lines.append(QLine(x, y(range.min), x, y(range.max)));
            previousX = x;
            // The next line starts from this column's last reading, not its range.
            previousY = y(range.last);
        }
        QPen pen(QColor(0, 0, 150));
        pen.setWidth(1);
        pen.setCapStyle(Qt::SquareCap);
        p.setPen(pen);
        p.drawLines(lines);
    } else {
        // The quantity has no reading in the whole frame.
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(area, Qt::AlignCenter,
                   QStringLiteral("no readings in the last %1")
                       .arg(QString::fromLatin1(SpanName(view_.Span()))));
    }

    // Error answers: a red mark hanging from the top edge.
    QPainterPath marks;
    for (int c = 0; c < columns; ++c) {
        if (!r.Back(c).mark) continue;
        const int x = area.left() + c;
        // A triangle 8 pixels wide and 7 deep, pointing down.
        marks.moveTo(x - 4, area.top());
        marks.lineTo(x + 4, area.top());
        marks.lineTo(x, area.top() + 7);
        marks.closeSubpath();
    }
    if (!marks.isEmpty()) p.fillPath(marks, colors::Red());

    if (const auto index = view_.CursorIndex(store)) {
        const TrendSample& entry = store[*index];
        const int x = area.left() + frame.ColumnOf(entry.time);
        p.setPen(QPen(QColor(40, 40, 40), 1, Qt::DashLine));
        p.drawLine(x, area.top(), x, area.bottom());
        // The dot needs both a reading at the cursor and a scale built from readings.
        if (const auto v = entry.Value(quantity_); v && low && high) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(40, 40, 40));
            p.drawEllipse(QPoint(x, y(*v)), 3, 3);
            p.setBrush(Qt::NoBrush);
        }
    }

    // The quantity and its unit, on a patch of the window's colour so the bands do not hide it.
    const QRect titleRect = fontMetrics().boundingRect(title).adjusted(-3, -1, 3, 1);
    // Moves the padded box so that its top-left corner lies 4 pixels right of and 2 below the
    // area's corner.
    const QRect titleAt =
        titleRect.translated(area.left() + 4 - titleRect.left(), area.top() + 2 - titleRect.top());
    p.fillRect(titleAt, palette().window());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(titleAt, Qt::AlignCenter, title);

    // With focus the border is drawn twice, one pixel apart, in the highlight colour.
    p.setPen(hasFocus() ? palette().color(QPalette::Highlight) : palette().color(QPalette::Mid));
    p.drawRect(area.adjusted(0, 0, -1, -1));
    if (hasFocus()) p.drawRect(area.adjusted(-1, -1, 0, 0));
}

void CTrendPlot::keyPressEvent(QKeyEvent* event) {
    const TrendStore& store = feed_.Store();
    bool moved = false;
    switch (event->key()) {
        case Qt::Key_Left:
            moved = view_.StepCursor(store, -1);
            break;
        case Qt::Key_Right:
            moved = view_.StepCursor(store, 1);
            break;
        case Qt::Key_Home:
            moved = view_.CursorToEdge(store, false);
            break;
        case Qt::Key_End:
            moved = view_.CursorToEdge(store, true);
            break;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            // A tenth of the span at a time.
            const auto index = view_.CursorIndex(store);
            // Without a cursor, paging starts from the view's end.
            const std::int64_t from = index ? store[*index].time : view_.End();
            // A 10-minute span (600000 ms) pages by 60000 ms.
            const std::int64_t step = SpanMs(view_.Span()) / 10;
            moved = view_.PlaceCursorNear(
                store, event->key() == Qt::Key_PageUp ? from - step : from + step);
            break;
        }
        default:
            // Other keys go to QWidget, so they are not taken from the window.
            QWidget::keyPressEvent(event);
            return;
    }
    // Accepted even when the cursor is already at an edge, so the key stops here.
    event->accept();
    if (moved) emit cursorMoved();
}

void CTrendPlot::mousePressEvent(QMouseEvent* event) {
    // Other buttons go to QWidget.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    CursorToX(event->position().toPoint().x());
}

void CTrendPlot::mouseMoveEvent(QMouseEvent* event) {
    // Only a drag with the left button held moves the cursor.
    if (!(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
    CursorToX(event->position().toPoint().x());
}

void CTrendPlot::CursorToX(int x) {
    const int columns = ColumnsFor(width());
    if (columns <= 0) return;
    const TrendFrame frame = view_.FrameFor(columns);
    // Clicks on the axis labels take column 0, and clicks right of the area take the last column.
    const int column = std::clamp(x - kLeftMargin, 0, columns - 1);
    // The middle of the column.
    const std::int64_t time = (frame.TimeOf(column) + frame.TimeOf(column + 1)) / 2;
    if (view_.PlaceCursorNear(feed_.Store(), time)) emit cursorMoved();
}

}  // namespace korva
