#pragma once
// The device session's host in the Qt event loop: watches the line's descriptor with socket
// notifiers (or takes the remote line's wake-up onto the user-interface thread) and keeps the
// session's one single-shot deadline. Between events the panel sleeps.

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <atomic>
#include <memory>

#include "session/SessionHost.h"

namespace korva {

class DeviceSession;

class CQtSessionHost : public QObject, public SessionHost {
    Q_OBJECT
public:
    explicit CQtSessionHost(QObject* parent = nullptr);
    ~CQtSessionHost() override;

    // The session served; set once, before the first event.
    void SetSession(DeviceSession* session) { session_ = session; }

    void WatchLine(Transport* line) override;
    void WatchWritable(bool on) override;
    void ArmDeadline(LinkTime when) override;

    // For tests and diagnostics.
    bool DeadlineArmed() const { return deadline_.isActive(); }
    bool WatchingLine() const { return line_ != nullptr; }

private:
    void OnWake();

    DeviceSession* session_ = nullptr;
    Transport* line_ = nullptr;
    std::unique_ptr<QSocketNotifier> readable_;
    std::unique_ptr<QSocketNotifier> writable_;
    QTimer deadline_;
    // A remote line may wake us many times before the user-interface thread gets round to it:
    // one queued wake-up at a time is enough.
    std::shared_ptr<std::atomic<bool>> wakePending_;
};

}  // namespace korva
