#pragma once
// The Alarms window: one row per alarm of every head, active unacknowledged ones first, with the
// time raised, the head, the text and the state; "Acknowledge" for the selected rows and
// "Alarm limits…" for a head's limits. The table is a Tab stop whose rows are read out by a
// screen reader as they are shown; it is read again from the book whenever the book changes.

#include <QDialog>
#include <functional>
#include <vector>

class QPushButton;
class QTableWidget;

namespace korva {

class AlarmBook;

class CAlarmsDlg : public QDialog {
    Q_OBJECT
public:
    CAlarmsDlg(AlarmBook& book, QWidget* parent = nullptr);
    ~CAlarmsDlg() override;

    // "Alarm limits…" asks for this (the head of the selected row, or the first).
    void SetLimitsHandler(std::function<void(const std::string& head)> handler) {
        limits_ = std::move(handler);
    }

    // The book changed: the table is read again (the selection stays on the same alarms).
    void Reload();
    // The selected rows' alarms acknowledged.
    void AcknowledgeSelected();
    std::vector<int> SelectedIds() const;

    QTableWidget* Table() const { return table_; }
    QPushButton* AcknowledgeButton() const { return acknowledge_; }
    QPushButton* LimitsButton() const { return limitsButton_; }

private:
    AlarmBook& book_;
    int listener_ = 0;
    QTableWidget* table_ = nullptr;
    QPushButton* acknowledge_ = nullptr;
    QPushButton* limitsButton_ = nullptr;
    std::function<void(const std::string& head)> limits_;
};

}  // namespace korva
