#pragma once
// Delivers notification commands to a Qt object: posted ones through its event queue, sent ones
// at once (or, from another thread, blocking until the object's thread has handled them).

#include <QObject>
#include <QPointer>
#include <functional>

#include "link/CommandTarget.h"

namespace korva {

class CQtCommandTarget : public CommandTarget {
public:
    using Handler = std::function<void(int id)>;

    // `receiver` decides the thread and lifetime: nothing is delivered once it is gone.
    CQtCommandTarget(QObject* receiver, Handler handler);

    void PostCommand(int id) override;
    void SendCommand(int id) override;

private:
    QPointer<QObject> receiver_;
    Handler handler_;
};

}  // namespace korva
