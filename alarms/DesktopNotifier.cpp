/*
 * Turns alarm-book events into desktop notifications over D-Bus. OnEvent drives the whole flow.
 * The first raised alarm starts Connect, which reaches the session bus on a detached thread and
 * posts the outcome back to OnConnected on the application object's thread. Alarms raised in the
 * meantime wait in early_ and are sent or reported once the outcome is known. Notify records each
 * row in shown_ with id 0 until the service's reply supplies the real id. An acknowledgement that
 * arrives before that reply is kept in closeWhenShown_ and carried out when the reply lands. Every
 * bus failure goes through Unavailable, which logs only the first.
 */
#include "alarms/DesktopNotifier.h"

#include <QCoreApplication>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDateTime>
#include <QPointer>
#include <QVariantMap>
#include <atomic>
#include <thread>

#include "platform/DeviceText.h"

namespace korva {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

QDBusMessage Call(const QString& method) {
    return QDBusMessage::createMethodCall(kService, kPath, kService, method);
}

QString NextConnectionName() {
    // The shared atomic counter gives each notifier its own connection name, such as
    // korva-alarms-1 and then korva-alarms-2. The destructor therefore disconnects only its own
    // connection.
    static std::atomic<int> next{0};
    return QStringLiteral("korva-alarms-%1").arg(++next);
}
}  // namespace

CDesktopNotifier::CDesktopNotifier(Log log, QObject* parent)
    : QObject(parent), log_(std::move(log)), connectionName_(NextConnectionName()) {}

CDesktopNotifier::~CDesktopNotifier() {
    // connection_ is set only by OnConnected, so a notifier that never got a result has nothing to
    // disconnect.
    if (connection_) QDBusConnection::disconnectFromBus(connectionName_);
}

void CDesktopNotifier::Connect() {
    bus_ = Bus::Connecting;
    // Reaching the bus says hello and waits for the answer: not on the event loop. Only the
    // main thread looks at the notifier again, and only if it is still there.
    QPointer<CDesktopNotifier> self(this);
    const QString name = connectionName_;
    // The address is read now, not once for the process as the bus library would: a session
    // bus that came after the panel (or a test's own) is found. No address: no bus, and nothing
    // is launched to make one.
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    // The thread captures only copies and the QPointer. The pointer is tested solely inside the
    // queued lambda, which runs on the application object's thread, never on this worker thread.
    std::thread([self, name, address] {
        bool connected = false;
        QString reason = QStringLiteral("DBUS_SESSION_BUS_ADDRESS is not set");
        if (!address.isEmpty()) {
            // connectToBus blocks until the bus answers or fails, which is why it runs here rather
            // than on the event loop.
            const QDBusConnection connection = QDBusConnection::connectToBus(address, name);
            connected = connection.isConnected();
            // The reason is replaced by the connection's last error message, which may be empty;
            // OnConnected substitutes "not reachable" for an empty reason.
            reason = connection.lastError().message();
        }
        // A queued invocation on the application object runs OnConnected later on that object's
        // thread, after the thread has finished its work.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, connected, reason] {
                if (self) self->OnConnected(connected, reason);
            },
            Qt::QueuedConnection);
    }).detach();
}

void CDesktopNotifier::OnConnected(bool connected, const QString& reason) {
    // The named connection is looked up even when the attempt failed. Notify uses it only after a
    // successful attempt, because bus_ is then Connected.
    connection_ = QDBusConnection(connectionName_);
    bus_ = connected ? Bus::Connected : Bus::Missing;
    // The queue is moved out and then cleared, because a moved-from deque is only valid, not
    // guaranteed empty.
    auto early = std::move(early_);
    early_.clear();
    for (const auto& [event, row] : early) {
        if (connected)
            Notify(event, row);
        else
            Unavailable(
                event.head,
                "no session bus (" +
                    ToDeviceText(reason.isEmpty() ? QStringLiteral("not reachable") : reason) +
                    ")");
    }
}

void CDesktopNotifier::OnEvent(const AlarmEvent& event, const AlarmRow& row) {
    switch (event.change) {
        case AlarmChange::Raised:
            if (bus_ == Bus::Unknown) Connect();
            if (bus_ == Bus::Connecting) {
                // While connecting, at most kMaxEarly (64) raised alarms wait; any further ones
                // are dropped without a notification or a log line.
                if (early_.size() < kMaxEarly) early_.emplace_back(event, row.id);
            } else if (bus_ == Bus::Connected) {
                Notify(event, row.id);
            } else {
                Unavailable(event.head, "no session bus");
            }
            return;
        case AlarmChange::Acknowledged: {
            // An alarm acknowledged while still waiting in early_ is simply removed, so it is
            // never shown.
            for (auto it = early_.begin(); it != early_.end(); ++it)
                if (it->second == row.id) {
                    early_.erase(it);
                    return;
                }
            const auto shown = shown_.find(row.id);
            if (shown == shown_.end()) return;
            // An id of 0 means the Notify reply is still pending, so there is no notification id
            // to close yet.
            if (shown->second == 0) {
                closeWhenShown_[row.id] = true;  // the service has not answered yet
                return;
            }
            Close(shown->second);
            shown_.erase(shown);
            return;
        }
        case AlarmChange::Cleared:
            // The notification stays until the operator has seen it: acknowledging closes it.
            return;
    }
}

void CDesktopNotifier::Notify(const AlarmEvent& event, int row) {
    QDBusMessage call = Call(QStringLiteral("Notify"));
    QVariantMap hints;
    // 2 critical, 1 normal.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(event.critical ? 2 : 1));
    hints.insert(QStringLiteral("category"), QStringLiteral("device.error"));
    const QString summary =
        FromDeviceText(event.head) + QStringLiteral(": ") + FromDeviceText(event.text);
    const QString body = QStringLiteral("Alarm raised %1 in KORVA Control Deluxe")
                             .arg(QDateTime::fromMSecsSinceEpoch(
                                      std::chrono::duration_cast<std::chrono::milliseconds>(
                                          event.time.time_since_epoch())
                                          .count())
                                      .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    // The Notify arguments are the app name, replaces-id 0 for a new notification, an empty icon,
    // the summary, the body, no actions, the hints, and an expiry of -1 for the server's default.
    call << QStringLiteral("KORVA Control Deluxe") << 0u << QString() << summary << body
         << QStringList() << hints << -1;
    // The row is marked pending before the call, so an acknowledgement that arrives before the
    // reply is deferred rather than ignored.
    shown_[row] = 0;
    auto* watcher = new QDBusPendingCallWatcher(connection_->asyncCall(call, kAnswerLimitMs), this);
    // The head is copied for the reply lambda; the event reference does not outlive this call.
    const std::string head = event.head;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, row, head] {
        watcher->deleteLater();
        const QDBusPendingReply<unsigned> reply = *watcher;
        const auto shown = shown_.find(row);
        if (reply.isError()) {
            // On error, the row and any deferred close are forgotten, since no notification exists
            // to close.
            if (shown != shown_.end()) shown_.erase(shown);
            closeWhenShown_.erase(row);
            const QDBusError error = reply.error();
            Unavailable(
                head, error.type() == QDBusError::NoReply || error.type() == QDBusError::Timeout ||
                              error.type() == QDBusError::TimedOut
                          ? "the notification service did not answer within 1 s"
                          : "no notification service (" + ToDeviceText(error.message()) + ")");
            return;
        }
        // answered_ counts every successful reply, even one for a row that is no longer tracked.
        ++answered_;
        if (shown == shown_.end()) return;
        // erase returns 1 only when an acknowledgement was deferred, so the notification is closed
        // as soon as its id is known.
        if (closeWhenShown_.erase(row)) {
            Close(reply.value());
            shown_.erase(shown);
            return;
        }
        // The real id is stored for a later acknowledgement to close.
        shown->second = reply.value();
    });
}

void CDesktopNotifier::Close(unsigned id) {
    QDBusMessage call = Call(QStringLiteral("CloseNotification"));
    call << id;
    // The answer says nothing worth waiting for; its watcher only tidies up.
    auto* watcher = new QDBusPendingCallWatcher(connection_->asyncCall(call, kAnswerLimitMs), this);
    // The watcher deletes itself when the reply arrives; errors from CloseNotification are
    // ignored.
    connect(watcher, &QDBusPendingCallWatcher::finished, watcher, &QObject::deleteLater);
}

void CDesktopNotifier::Unavailable(const std::string& head, const std::string& reason) {
    // Only the first unavailability is logged per notifier, under whichever head's alarm found it,
    // even if the reasons differ later.
    if (saidUnavailable_) return;
    saidUnavailable_ = true;
    log_(head, "Desktop notifications: " + reason +
                   "; the alarms are shown in the Alarms "
                   "window (F9)");
}

}  // namespace korva
