/*
 * Stops text cursors blinking after kBlinkForMs without input. A single-shot timer calls Expire,
 * which sets the application's flash time to 0. An application-wide event filter calls Resume on
 * keys, presses, focus, input-method and wheel events; Resume restores the desktop's flash time
 * and starts the count again.
 */
#include "widgets/CursorBlinkLimit.h"

#include <QApplication>
#include <QEvent>

namespace korva {

CCursorBlinkLimit::CCursorBlinkLimit(QObject* parent)
    : QObject(parent), flashTime_(QApplication::cursorFlashTime()) {
    idle_.setSingleShot(true);
    idle_.setInterval(kBlinkForMs);
    connect(&idle_, &QTimer::timeout, this, &CCursorBlinkLimit::Expire);
    if (flashTime_ <= 0) return;  // the desktop wants no blinking at all
    qApp->installEventFilter(this);
    idle_.start();
}

CCursorBlinkLimit::~CCursorBlinkLimit() {
    if (qApp) qApp->removeEventFilter(this);
    // The flash time is restored only if this object set it to 0.
    if (stopped_) QApplication::setCursorFlashTime(flashTime_);
}

void CCursorBlinkLimit::Expire() {
    // Expire can be called directly, so it must do nothing while blinking is off anyway or is
    // already stopped.
    if (flashTime_ <= 0 || stopped_) return;
    idle_.stop();
    stopped_ = true;
    // Line edits and text views follow the change at once: the cursor stays shown, unblinking.
    QApplication::setCursorFlashTime(0);
}

void CCursorBlinkLimit::Resume() {
    if (stopped_) {
        stopped_ = false;
        QApplication::setCursorFlashTime(flashTime_);
    }
    // Any input restarts the count, even while cursors still blink, so Expire comes only after
    // kBlinkForMs with no input at all.
    idle_.start();
}

bool CCursorBlinkLimit::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::FocusIn:
        case QEvent::InputMethod:
        case QEvent::Wheel:
            Resume();
            break;
        default:
            break;
    }
    // The filter only watches: every event still reaches its target.
    return QObject::eventFilter(watched, event);
}

}  // namespace korva
