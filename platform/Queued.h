#pragma once
// Hands a call over to a Qt object's thread through its event queue, never running it inside
// the caller: a request hands a page its line this way, so the page acts after the reply
// dispatch has returned, each call with its own copy of the line. Safe to call from any thread;
// nothing runs once the receiver is gone.

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <functional>
#include <string>
#include <utility>

namespace korva {

inline std::function<void()> Queued(QObject* receiver, std::function<void()> handler) {
    QPointer<QObject> guard(receiver);
    return [guard, handler = std::move(handler)] {
        if (!guard) return;
        QMetaObject::invokeMethod(
            guard.data(),
            [guard, handler] {
                if (guard) handler();
            },
            Qt::QueuedConnection);
    };
}

inline std::function<void(const std::string&)> QueuedLine(
    QObject* receiver, std::function<void(const std::string&)> handler) {
    QPointer<QObject> guard(receiver);
    return [guard, handler = std::move(handler)](const std::string& line) {
        if (!guard) return;
        QMetaObject::invokeMethod(
            guard.data(),
            [guard, handler, line] {
                if (guard) handler(line);
            },
            Qt::QueuedConnection);
    };
}

}  // namespace korva
