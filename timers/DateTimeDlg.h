#pragma once
// "Date / Time": the operator picks the date for the head's clock on a month calendar and the
// time with a running clock face and a time box, or takes either from the PC. The time runs on
// with the PC's clock until the operator types into the time box.

#include <QBasicTimer>
#include <QDialog>
#include <QString>

#include "widgets/DateTime.h"

class QPushButton;

namespace korva {

class CCalendarCtrl;
class CClockCtrl;
class CTimeEdit;

class CDateTimeDlg : public QDialog {
    Q_OBJECT
public:
    explicit CDateTimeDlg(QWidget* parent = nullptr);

    // Before showing: the value the dialog starts from.
    void SetClockValue(const DateTime& value);
    // After the dialog has ended with OK: the date and time picked.
    DateTime GetClockValue() const { return value_; }

    CCalendarCtrl* Calendar() const { return calendar_; }
    CClockCtrl* Clock() const { return clock_; }
    CTimeEdit* TimeBox() const { return timeBox_; }
    bool IsRunning() const { return timer_.isActive(); }

protected:
    void showEvent(QShowEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void Initialise();
    void OnTimeBoxChanged(const QString& text);
    void OnSystemTime();
    void OnSystemDate();
    void OnOk();

    CTimeEdit* timeBox_ = nullptr;
    CClockCtrl* clock_ = nullptr;
    CCalendarCtrl* calendar_ = nullptr;
    QPushButton* systemDate_ = nullptr;
    QPushButton* systemTime_ = nullptr;
    QWidget* buttons_ = nullptr;
    QString timeText_;
    DateTime value_;
    DateTime lastTick_;
    QBasicTimer timer_;
    bool initialised_ = false;
};

}  // namespace korva
