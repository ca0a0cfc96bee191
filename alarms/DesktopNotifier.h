#pragma once
// Desktop notifications of alarms through the freedesktop notification service on the session
// bus (org.freedesktop.Notifications): one notification per raised alarm, "NAME: TEXT", critical
// for faults and a head that does not answer; acknowledging the alarm closes it. Every call is
// asynchronous with a limit of kAnswerLimitMs, and even the connection to the bus is made off
// the event loop, so a missing or hung service costs the panel nothing; it is said once in the
// Messages log of the head whose alarm found it missing.

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "alarms/AlarmBook.h"

namespace korva {

class CDesktopNotifier : public QObject {
    Q_OBJECT
public:
    static constexpr int kAnswerLimitMs = 1000;
    // Alarms raised while the bus is being reached wait, up to this many.
    static constexpr std::size_t kMaxEarly = 64;
    using Log = std::function<void(const std::string& head, const std::string& line)>;

    explicit CDesktopNotifier(Log log, QObject* parent = nullptr);
    ~CDesktopNotifier() override;

    void OnEvent(const AlarmEvent& event, const AlarmRow& row);

    // For tests and the benchmark: notifications the service has answered, and whether the
    // lack of a service has been said.
    int Answered() const { return answered_; }
    bool SaidUnavailable() const { return saidUnavailable_; }

private:
    enum class Bus { Unknown, Connecting, Connected, Missing };
    void Connect();
    void OnConnected(bool connected, const QString& reason);
    void Notify(const AlarmEvent& event, int row);
    void Close(unsigned id);
    void Unavailable(const std::string& head, const std::string& reason);

    Log log_;
    Bus bus_ = Bus::Unknown;
    QString connectionName_;
    std::optional<QDBusConnection> connection_;
    std::deque<std::pair<AlarmEvent, int>> early_;  // raised while connecting
    // Per alarm row: the notification's id once the service answered, 0 while it has not.
    std::map<int, unsigned> shown_;
    std::map<int, bool> closeWhenShown_;
    bool saidUnavailable_ = false;
    int answered_ = 0;
};

}  // namespace korva
