/*
 * Draws the time labels under the plots and keeps the widget's accessible description on the span
 * shown. Each paint reads the frame from TrendView and the clock from TrendFeed afresh. The
 * description changes only through Refresh.
 */
#include "trends/TrendTimeAxis.h"

#include <QPainter>
#include <algorithm>

#include "trends/TrendAxis.h"
#include "trends/TrendFeed.h"
#include "trends/TrendPlot.h"
#include "trends/TrendTime.h"
#include "trends/TrendView.h"

namespace korva {

CTrendTimeAxis::CTrendTimeAxis(const TrendFeed& feed, const TrendView& view, QWidget* parent)
    : QWidget(parent), feed_(feed), view_(view) {
    setAccessibleName(QStringLiteral("Time"));
    // Leaves room for the 3-pixel tick at the top and a line of text starting 4 pixels down.
    setFixedHeight(fontMetrics().height() + 6);
}

void CTrendTimeAxis::Refresh() {
    const TrendFrame frame = view_.FrameFor(1);
    const TrendClock& clock = feed_.Clock();
    const QString description = QStringLiteral("from %1 to %2, local time")
                                    .arg(QString::fromStdString(FormatClockTime(
                                             frame.begin, clock.utcOffset(frame.begin), false)),
                                         QString::fromStdString(FormatClockTime(
                                             frame.end, clock.utcOffset(frame.end), false)));
    // The description is set only when its text changed, so an unchanged span leaves it alone on
    // every refresh.
    if (description != accessibleDescription()) setAccessibleDescription(description);
    update();
}

void CTrendTimeAxis::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Uses the plots' own column count for this width, so the ticks line up with their columns;
    // kLeftMargin below shifts them by the plots' margin.
    const int columns = CTrendPlot::ColumnsFor(width());
    if (columns <= 0) return;
    const TrendFrame frame = view_.FrameFor(columns);
    const TrendClock& clock = feed_.Clock();
    // There is at least one tick. The offset at the frame's end decides where the ticks fall,
    // while each label uses the offset at its own moment.
    const TimeTicks ticks = MakeTimeTicks(frame, clock.utcOffset(frame.end),
                                          std::max(1, columns / CTrendPlot::kTimeLinePitch));
    p.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics = fontMetrics();
    for (std::int64_t moment : ticks.moments) {
        const int x = CTrendPlot::kLeftMargin + frame.ColumnOf(moment);
        const QString text = QString::fromStdString(
            FormatClockTime(moment, clock.utcOffset(moment), ticks.withSeconds));
        const int w = metrics.horizontalAdvance(text);
        p.drawLine(x, 0, x, 3);
        // Centred on its line, kept inside the widget.
        const int left = std::clamp(x - w / 2, 0, width() - w);
        p.drawText(QRect(left, 4, w, metrics.height()), Qt::AlignCenter, text);
    }
}

}  // namespace korva
