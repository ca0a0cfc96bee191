#include "platform/QuitRequests.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>

namespace korva {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

// Shared with the handler, which may touch nothing else: a lock-free atomic and a descriptor.
static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free flag");
std::atomic<int> firstSignal{0};
int wakePipe[2] = {-1, -1};

struct sigaction previous[kSignalCount];
bool installed[kSignalCount] = {};

extern "C" void OnQuitSignal(int signo) {
    int none = 0;
    // The exit sequence may wait for the head for a few seconds; whoever asks twice means now.
    if (!firstSignal.compare_exchange_strong(none, signo)) ::_exit(128 + signo);
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signo);
    const ssize_t written = ::write(wakePipe[1], &byte, 1);
    static_cast<void>(written);  // a full pipe already holds a wake-up
    errno = savedErrno;
}

}  // namespace

CQuitRequests::CQuitRequests(QObject* parent) : QObject(parent) {
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
    if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        wakePipe[0] = wakePipe[1] = -1;
        return;  // without a pipe the signals keep their default: they end the program
    }
    notifier_ = new QSocketNotifier(wakePipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &CQuitRequests::OnWakeUp);

    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < kSignalCount; ++i) {
        struct sigaction current = {};
        if (::sigaction(kSignals[i], nullptr, &current) != 0) continue;
        // Whoever started us with this signal ignored (nohup, a background job) wants it so.
        if (current.sa_handler == SIG_IGN) continue;
        installed[i] = ::sigaction(kSignals[i], &action, &previous[i]) == 0;
    }
}

CQuitRequests::~CQuitRequests() {
    for (int i = 0; i < kSignalCount; ++i) {
        if (installed[i]) ::sigaction(kSignals[i], &previous[i], nullptr);
        installed[i] = false;
    }
    delete notifier_;
    for (int& fd : wakePipe) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

int CQuitRequests::Signal() {
    return firstSignal.load();
}

void CQuitRequests::EndAsSignalled() {
    const int signo = Signal();
    if (signo == 0) return;
    std::signal(signo, SIG_DFL);
    std::raise(signo);
}

void CQuitRequests::OnWakeUp() {
    unsigned char bytes[16];
    while (::read(wakePipe[0], bytes, sizeof bytes) > 0) {
    }
    emit quitRequested();
}

bool CQuitRequests::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
        // Not now: the exit sequence ends the program once the head has been let go.
        event->ignore();
        emit quitRequested();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace korva
