#include "platform/QtCommandTarget.h"

#include <QMetaObject>
#include <QThread>

namespace korva {

CQtCommandTarget::CQtCommandTarget(QObject* receiver, Handler handler)
    : receiver_(receiver), handler_(std::move(handler)) {}

void CQtCommandTarget::PostCommand(int id) {
    if (!receiver_) return;
    QPointer<QObject> guard = receiver_;
    Handler handler = handler_;
    QMetaObject::invokeMethod(
        receiver_.data(),
        [guard, handler, id] {
            if (guard) handler(id);
        },
        Qt::QueuedConnection);
}

void CQtCommandTarget::SendCommand(int id) {
    if (!receiver_) return;
    if (QThread::currentThread() == receiver_->thread()) {
        handler_(id);
        return;
    }
    Handler handler = handler_;
    QMetaObject::invokeMethod(
        receiver_.data(), [handler, id] { handler(id); }, Qt::BlockingQueuedConnection);
}

}  // namespace korva
