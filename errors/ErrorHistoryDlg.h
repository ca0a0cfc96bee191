#pragma once
// The Error History dialog: the fault grid of every fault the head has reported in its error
// outputs since the program started, and the number of errors of the last output. Made once and
// hidden by the main window; it never talks to the head.

#include <QDialog>
#include <memory>
#include <string>

#include "errors/ErrorHistory.h"

class QLabel;
class QPushButton;

namespace korva {

class CFaultGrid;

class CErrorHistoryDlg : public QDialog {
    Q_OBJECT
public:
    // Shows `history` (a head's), which must outlive the window.
    explicit CErrorHistoryDlg(ErrorHistory& history, QWidget* parent = nullptr);
    // With a history of its own.
    explicit CErrorHistoryDlg(QWidget* parent = nullptr);

    // Takes the text after "->" of an "Error occured ->" notice into the history and shows it.
    // Empty texts and the head's echo of "/EO D" change nothing.
    void OnErrorOutput(const std::string& text);
    // Shows the history as it stands: its faults marked, its number of errors.
    void ShowHistory();
    // Shows the dialog at its normal size in front of the other windows, also when it had been
    // minimised or maximised or lay behind another window: the operator is to see the news.
    void ShowRaised();

    CFaultGrid* Grid() const { return grid_; }
    QString ErrorCountText() const;

private:
    void Build();

    std::unique_ptr<ErrorHistory> ownHistory_;
    ErrorHistory& history_;
    CFaultGrid* grid_ = nullptr;
    QLabel* count_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace korva
