#pragma once
// Delivers notifications to a Qt object through its event queue, each with its own copy of the
// text it concerns; safe to post from any thread.

#include <QObject>
#include <QPointer>
#include <functional>
#include <string>

#include "link/CommandTarget.h"

namespace korva {

class CQtCommandTarget : public CommandTarget {
public:
    using Handler = std::function<void(int id, const std::string& text)>;

    // `receiver` decides the thread and lifetime: nothing is delivered once it is gone.
    CQtCommandTarget(QObject* receiver, Handler handler);

    void Post(int id, const std::string& text) override;

private:
    QPointer<QObject> receiver_;
    Handler handler_;
};

}  // namespace korva
