/*
 * Adapts a DeviceSession to the Qt event loop: a line with a descriptor is watched with
 * QSocketNotifiers, a line without one wakes the session through a queued call, and one
 * single-shot timer carries the deadline. Each event becomes OnReadable, OnWritable or OnDeadline
 * on the session given to SetSession, and is dropped while none is set.
 */
#include "platform/QtSessionHost.h"

#include <QMetaObject>
#include <QPointer>
#include <chrono>

#include "link/Transport.h"
#include "session/DeviceSession.h"

namespace korva {

CQtSessionHost::CQtSessionHost(QObject* parent)
    : QObject(parent), wakePending_(std::make_shared<std::atomic<bool>>(false)) {
    deadline_.setSingleShot(true);
    deadline_.setTimerType(Qt::PreciseTimer);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        if (session_) session_->OnDeadline();
    });
}

CQtSessionHost::~CQtSessionHost() {
    WatchLine(nullptr);
}

void CQtSessionHost::WatchLine(Transport* line) {
    // Only a line without a descriptor was given a wake-up, so only that one has it taken back.
    if (line_ && line_->Descriptor() < 0) line_->SetWakeup(nullptr);
    readable_.reset();
    writable_.reset();
    line_ = line;
    if (!line_) return;
    const int fd = line_->Descriptor();
    if (fd >= 0) {
        readable_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connect(readable_.get(), &QSocketNotifier::activated, this, [this] {
            if (session_) session_->OnReadable();
        });
        return;
    }
    // The remote line calls from its own threads; the session runs on ours.
    QPointer<CQtSessionHost> self(this);
    auto pending = wakePending_;
    line_->SetWakeup([self, pending] {
        // exchange returns the old value: while a wake-up is queued, further ones add nothing.
        if (pending->exchange(true)) return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, pending] {
                // Cleared before the session reads, so bytes arriving during OnReadable queue a
                // fresh wake-up.
                pending->store(false);
                if (self) self->OnWake();
            },
            Qt::QueuedConnection);
    });
}

void CQtSessionHost::OnWake() {
    // A wake-up queued before WatchLine(nullptr) finds line_ empty and does nothing.
    if (session_ && line_) session_->OnReadable();
}

void CQtSessionHost::WatchWritable(bool on) {
    if (!on) {
        writable_.reset();
        return;
    }
    if (!line_ || line_->Descriptor() < 0 || writable_) return;
    writable_ = std::make_unique<QSocketNotifier>(line_->Descriptor(), QSocketNotifier::Write);
    connect(writable_.get(), &QSocketNotifier::activated, this, [this] {
        // Once is enough: the session asks again if the line is still full.
        writable_->setEnabled(false);
        if (session_) session_->OnWritable();
    });
}

void CQtSessionHost::ArmDeadline(LinkTime when) {
    if (when == kNever) {
        deadline_.stop();
        return;
    }
    const auto wait =
        std::chrono::duration_cast<std::chrono::milliseconds>(when - SteadyNow()).count();
    // Rounded up: a wake-up a millisecond early would find nothing due and sleep again.
    deadline_.start(static_cast<int>(std::max<long long>(0, wait + 1)));
}

}  // namespace korva
