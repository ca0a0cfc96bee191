/*
 * Runs the clock widget. SetTime parks a time in pending_, and ApplyPending moves it into shown_
 * at the next timer tick or paint. Advance moves shown_ itself and repaints with advancing_
 * raised, so that paint does not replace the moved time with a waiting one. Describe keeps the
 * accessible name in step with shown_. Painting works out the face geometry from the widget's
 * current size on every call.
 */
#include "widgets/ClockCtrl.h"

#include <QPainter>
#include <QTimerEvent>

#include "widgets/ClockGeometry.h"
#include "widgets/Colors.h"
#include "widgets/ControlName.h"

namespace korva {

CClockCtrl::CClockCtrl(QWidget* parent) : QWidget(parent) {
    NameControl(this, "dateTimeDlg.clock", 1177);
    // shown_ starts as the valid zero value, so the first accessible name reads "00:00:00".
    Describe();
}

QSize CClockCtrl::sizeHint() const {
    return QSize(178, 153);
}

void CClockCtrl::SetTime(const DateTime& time) {
    pending_ = time;
    timePending_ = true;
}

void CClockCtrl::Advance(const DateTimeSpan& span) {
    shown_ = shown_ + span;
    Describe();
    // repaint() paints at once, so advancing_ is raised only for that paint: it skips ApplyPending
    // and a waiting SetTime time stays pending.
    advancing_ = true;
    repaint();
    advancing_ = false;
}

void CClockCtrl::StartTimer() {
    // Starting a QBasicTimer that is already running restarts it, so a second call resets the
    // one-second phase.
    timer_.start(1000, this);
}

void CClockCtrl::ApplyPending() {
    if (!timePending_) return;
    shown_ = pending_;
    timePending_ = false;
    Describe();
}

void CClockCtrl::Describe() {
    setAccessibleName(shown_.IsValid() ? QStringLiteral("%1:%2:%3")
                                             .arg(shown_.Hour(), 2, 10, QLatin1Char('0'))
                                             .arg(shown_.Minute(), 2, 10, QLatin1Char('0'))
                                             .arg(shown_.Second(), 2, 10, QLatin1Char('0'))
                                       : QString());
}

void CClockCtrl::timerEvent(QTimerEvent* event) {
    // Ticks from any other timer go to the base class untouched.
    if (event->timerId() != timer_.timerId()) return QWidget::timerEvent(event);
    ApplyPending();
    advancing_ = true;  // already applied: the repaint only shows it
    repaint();
    advancing_ = false;
}

void CClockCtrl::paintEvent(QPaintEvent*) {
    // face_ and radius_ change only here, so Radius() reports the last painted size, and 0 before
    // the first paint.
    face_ = PixelRect{0, 0, width(), height()};
    const clockface::Face face = clockface::FaceFor(face_);
    radius_ = face.radius;

    QPainter painter(this);
    painter.fillRect(rect(), colors::ButtonFace());
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    for (const PixelRect& dot : clockface::DialDots(face))
        painter.drawEllipse(QRect(dot.left, dot.top, dot.Width(), dot.Height()));

    // A paint from a resize or an expose also takes up a waiting time.
    if (!advancing_) ApplyPending();
    // An invalid time draws the dial without hands.
    if (!shown_.IsValid()) return;
    const auto hands = clockface::Hands(face, shown_.Hour(), shown_.Minute(), shown_.Second());
    for (const clockface::Hand& hand : hands) {
        painter.setPen(QPen(FromColorRef(hand.color), hand.width, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(face.cx, face.cy, hand.end.x, hand.end.y);
    }
}

}  // namespace korva
