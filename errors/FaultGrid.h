#pragma once
// The Error History's fault grid: one row per part of the head, one column per fault, and every
// fault reported since the program started filled red. It describes its marks in words for
// screen readers.

#include <QWidget>

#include "errors/ErrorHistory.h"

namespace korva {

class CFaultGrid : public QWidget {
    Q_OBJECT
public:
    explicit CFaultGrid(QWidget* parent = nullptr);

    // Stores the flag of cell (fault 0..9, part 0..4) and redraws; out of range does nothing.
    void MarkCell(int fault, int source, bool flag);
    const FaultGridMarks& Marks() const { return marks_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void UpdateDescription();

    FaultGridMarks marks_;
};

}  // namespace korva
