/*
 * Posts each notification as a queued call on the receiver's thread, copying handler, id and text
 * into it; the receiver is checked when posting and again on delivery.
 */
#include "platform/QtCommandTarget.h"

#include <QMetaObject>

namespace korva {

CQtCommandTarget::CQtCommandTarget(QObject* receiver, Handler handler)
    : receiver_(receiver), handler_(std::move(handler)) {}

void CQtCommandTarget::Post(int id, const std::string& text) {
    if (!receiver_) return;
    QPointer<QObject> guard = receiver_;
    Handler handler = handler_;
    QMetaObject::invokeMethod(
        receiver_.data(),
        [guard, handler, id, text] {
            if (guard) handler(id, text);
        },
        Qt::QueuedConnection);
}

}  // namespace korva
