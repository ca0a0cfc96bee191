#pragma once
// One quantity's plot in the trends window: the readings of the shown span as the reduction
// gives them (a line from column to column, and each column's lowest to highest reading), the
// head's mode as coloured bands behind them, gaps hatched, error answers as red marks at the top,
// a value axis with its unit, and the cursor. For a screen reader its name is the quantity and
// its description the latest reading with the span's range. Arrow keys move the cursor.

#include <QWidget>

#include "trends/TrendSample.h"

namespace korva {

class TrendFeed;
class TrendView;

class CTrendPlot : public QWidget {
    Q_OBJECT
public:
    // Left of the plot area: room for the value axis's labels. The time axis lines up with it.
    static constexpr int kLeftMargin = 56;
    static constexpr int kRightMargin = 10;
    // About one time line per this many pixels of width; the time axis labels the same lines.
    static constexpr int kTimeLinePitch = 80;

    CTrendPlot(Quantity quantity, const TrendFeed& feed, TrendView& view,
               QWidget* parent = nullptr);

    Quantity Which() const { return quantity_; }
    // The pixel columns of the plot area for a widget `width` wide.
    static int ColumnsFor(int width) { return width - kLeftMargin - kRightMargin; }
    // Brings the description up to date and repaints; for a new entry or another span.
    void Refresh();

signals:
    // The operator moved the cursor here (mouse or keys); every plot shows it.
    void cursorMoved();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void CursorToX(int x);

    Quantity quantity_;
    const TrendFeed& feed_;
    TrendView& view_;
};

}  // namespace korva
