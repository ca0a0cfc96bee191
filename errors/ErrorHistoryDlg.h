#pragma once
// The Error History dialog: the fault grid of every fault the head has reported in its error
// outputs since the program started, and the number of errors of the last output. Made once and
// hidden by the main window; it never talks to the head.

#include <QDialog>
#include <string>

#include "errors/ErrorHistory.h"

class QLabel;
class QPushButton;

namespace korva {

class CFaultGrid;

class CErrorHistoryDlg : public QDialog {
    Q_OBJECT
public:
    explicit CErrorHistoryDlg(QWidget* parent = nullptr);

    // Takes the text after "->" of an "Error occured ->" notice: marks its faults and shows its
    // number of errors. Empty texts and the head's echo of "/EO D" change nothing.
    void OnErrorOutput(const std::string& text);
    // Shows the dialog at its normal size in front of the other windows, also when it had been
    // minimised or maximised or lay behind another window: the operator is to see the news.
    void ShowRaised();

    CFaultGrid* Grid() const { return grid_; }
    QString ErrorCountText() const;

private:
    ErrorHistory history_;
    CFaultGrid* grid_ = nullptr;
    QLabel* count_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace korva
