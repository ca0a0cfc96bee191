#pragma once
// A round clock face with hour, minute and second hands for a time its owner gives it. The owner
// sets a time (shown at the next tick or paint) or moves the shown time on; the control's own
// one-second timer only redraws, it never reads the PC's clock.

#include <QBasicTimer>
#include <QWidget>

#include "widgets/DateTime.h"
#include "widgets/PixelRect.h"

namespace korva {

class CClockCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CClockCtrl(QWidget* parent = nullptr);

    // The time waits until the next tick or painting.
    void SetTime(const DateTime& time);
    // Moves the shown time on and redraws; a time waiting from SetTime stays waiting.
    void Advance(const DateTimeSpan& span);
    // (Re)starts the one-second redraw.
    void StartTimer();

    DateTime ShownTime() const { return shown_; }
    bool IsTimePending() const { return timePending_; }
    bool IsTimerRunning() const { return timer_.isActive(); }
    float Radius() const { return radius_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void ApplyPending();
    void Describe();

    float radius_ = 0;
    PixelRect face_;
    DateTime shown_;
    DateTime pending_;
    bool timePending_ = false;
    // A repaint asked for by Advance shows the moved time, not a waiting one.
    bool advancing_ = false;
    QBasicTimer timer_;
};

}  // namespace korva
