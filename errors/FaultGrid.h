#pragma once
// The Error History's fault grid: one row per part of the head, one column per fault, and every
// fault reported since the program started filled red. It describes its marks in words for
// screen readers.

#include <QWidget>

#include "errors/ErrorHistory.h"
#include "errors/FaultGridGeometry.h"

namespace korva {

class CFaultGrid : public QWidget {
    Q_OBJECT
public:
    explicit CFaultGrid(QWidget* parent = nullptr);

    // Stores the flag of cell (fault 0..9, part 0..4) and redraws; out of range does nothing.
    void MarkCell(int fault, int source, bool flag);
    const FaultGridMarks& Marks() const { return marks_; }
    // Where it draws at its current size, in its font.
    FaultGridGeometry Layout() const;

    // As wide as the names need in the grid's font; the columns do not stretch.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void UpdateDescription();
    void MeasureText();

    FaultGridMarks marks_;
    FaultGridText text_;
};

}  // namespace korva
