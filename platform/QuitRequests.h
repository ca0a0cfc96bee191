#pragma once
// Requests from outside to end the panel, each turned into quitRequested() on the event loop so
// that the panel leaves the way Ctrl+Q does, letting the head go before it ends:
// - SIGTERM (logout, `systemctl stop`, `kill`), SIGHUP (the terminal it was started from has
//   closed) and SIGINT (Ctrl+C). The handler only writes a byte into a pipe that the event loop
//   watches; a second signal ends the program at once. A signal that was ignored when the
//   program started (nohup, a background job) stays ignored.
// - the window system's quit: a session manager ending the session (on X11 its "die" message)
//   reaches the application as a Quit event, which would otherwise end every event loop at once,
//   with the head still in remote mode. Its earlier request to save data (commitDataRequest)
//   needs nothing: the panel keeps no unsaved work, and the logout may yet be cancelled. The
//   last window closing ends nothing (quitOnLastWindowClosed is off), and aboutToQuit would come
//   only after the loops have ended, too late to talk to the head. Where logging out just ends
//   the processes, SIGTERM (and SIGHUP) come instead.

#include <QObject>

class QSocketNotifier;

namespace korva {

class CQuitRequests : public QObject {
    Q_OBJECT
public:
    // Handlers belong to the process: one of these at a time. It watches from construction until
    // destruction, which puts back the handlers it found.
    explicit CQuitRequests(QObject* parent = nullptr);
    ~CQuitRequests() override;

    // The signal that asked the program to end, or 0.
    static int Signal();
    // When a signal asked the program to end, ends it now as that signal would have, so that a
    // shell or a service manager learns why it ended. Call once the exit sequence is over.
    static void EndAsSignalled();

signals:
    void quitRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnWakeUp();

    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace korva
