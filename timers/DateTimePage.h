#pragma once
// The Date/Time strip below the tabs: the head's date and a running time of day as the panel
// believes them, and the "Clock" button whose dialog sets the head's clock ("/DATE", then, once
// the head has acknowledged the date, "/TIME" with the time that has run on meanwhile).

#include <QBasicTimer>
#include <QWidget>
#include <string>

#include "timers/ClockText.h"
#include "widgets/DateTime.h"

class QPushButton;

namespace korva {

class CDateTimeRequest;
class CReadoutLabel;

class CDateTimePage : public QWidget {
    Q_OBJECT
public:
    explicit CDateTimePage(QWidget* parent = nullptr);
    // A line its request accepted.
    void OnReply(const std::string& text);

    // Where the request posts its notifications (107).
    // Without a request nothing is sent and no reply is read.
    void SetRequest(CDateTimeRequest* request) { request_ = request; }

    QString DateText() const;
    QString TimeText() const;
    DateTime ShownValue() const { return shown_; }
    QPushButton* ClockButton() const { return clockButton_; }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void OnClock();
    void PushTexts();
    void SetTimeLabel(const QString& text);

    CDateTimeRequest* request_ = nullptr;
    CReadoutLabel* dateLabel_ = nullptr;
    CReadoutLabel* timeLabel_ = nullptr;
    // The time label keeps its laid-out size while its text fits (see SetTimeLabel).
    bool timeSizeFixed_ = false;
    int timeMinimumWidth_ = 0;
    QPushButton* clockButton_ = nullptr;
    std::string dateText_;
    std::string timeText_;
    DateTime shown_;
    DateTime lastTick_;
    // The head's last reported date and time of day, kept apart so that one impossible date
    // does not leave the strip without a time to carry into the next, valid, report.
    int reportedYear_ = 0, reportedMonth_ = 0, reportedDay_ = 0;
    clocktext::TimeOfDay reportedTime_;
    QBasicTimer timer_;
};

}  // namespace korva
