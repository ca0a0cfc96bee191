/*
 * Shows an ErrorHistory in a dialog. OnErrorOutput feeds the model, and when the model takes the
 * output, ShowHistory copies its new marks into the CFaultGrid and its count into a label. The
 * history is either borrowed from the caller or owned by the dialog. Build lays out the grid above
 * the count and the Close button.
 */
#include "errors/ErrorHistoryDlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "errors/FaultGrid.h"
#include "platform/DeviceText.h"
#include "widgets/ControlName.h"

namespace korva {

CErrorHistoryDlg::CErrorHistoryDlg(ErrorHistory& history, QWidget* parent)
    : QDialog(parent), history_(history) {
    Build();
}

CErrorHistoryDlg::CErrorHistoryDlg(QWidget* parent)
    : QDialog(parent), ownHistory_(std::make_unique<ErrorHistory>()), history_(*ownHistory_) {
    Build();
}

void CErrorHistoryDlg::Build() {
    NameControl(this, "errorHistory", 168);
    setWindowTitle(QStringLiteral("Error History"));

    auto* group = new QGroupBox(QStringLiteral("Error History"), this);
    grid_ = new CFaultGrid(group);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(grid_);

    auto* caption = new QLabel(QStringLiteral("number of errors:"), this);
    count_ = new QLabel(QStringLiteral("0"), this);
    NameControl(count_, "errorHistory.count", 1042);
    caption->setBuddy(count_);
    close_ = new QPushButton(QStringLiteral("Close"), this);
    NameControl(close_, "errorHistory.close", 1);
    close_->setDefault(true);
    // A modeless dialog only hides; the grid and the number go on being updated meanwhile.
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(caption);
    bottom->addWidget(count_);
    bottom->addStretch(1);
    bottom->addWidget(close_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(bottom);
}

void CErrorHistoryDlg::OnErrorOutput(const std::string& text) {
    if (history_.OnErrorOutput(text)) ShowHistory();
}

void CErrorHistoryDlg::ShowHistory() {
    const FaultGridMarks& marks = history_.Marks();
    for (int fault = 0; fault < FaultGridMarks::kFaults; ++fault) {
        for (int source = 0; source < FaultGridMarks::kSources; ++source) {
            // Marks only ever add up: the model never clears one, so neither does the grid.
            if (marks.IsMarked(fault, source) && !grid_->Marks().IsMarked(fault, source)) {
                grid_->MarkCell(fault, source, true);
            }
        }
    }
    // ToDisplayText writes any control characters of the count as visible escapes, so a stray byte
    // cannot break the label.
    count_->setText(ToDisplayText(history_.ErrorCount()));
}

void CErrorHistoryDlg::ShowRaised() {
    // showNormal undoes a minimised or maximised state before raise and activateWindow bring the
    // window forward.
    showNormal();
    raise();
    activateWindow();
}

QString CErrorHistoryDlg::ErrorCountText() const {
    return count_->text();
}

}  // namespace korva
