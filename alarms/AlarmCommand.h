#pragma once
// The alarm command: a program run for every alarm raised and cleared, with the alarm as its
// arguments and environment (alarms/AlarmCommandCall.h), started directly, never by a shell. It
// runs beside the panel: at most kMaxRunning at once (the others wait their turn, up to
// kMaxWaiting), one that runs past its time limit is killed, and a program that cannot start,
// fails or is ended is said so in the head's Messages log. Nothing here waits for a program.

#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <string>

#include "alarms/AlarmEvent.h"

class QProcess;

namespace korva {

class CAlarmCommand : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxRunning = 4;
    static constexpr int kTimeLimitMs = 30000;
    static constexpr std::size_t kMaxWaiting = 100;
    // A line for the Messages log of the named head (8-bit texts).
    using Log = std::function<void(const std::string& head, const std::string& line)>;

    CAlarmCommand(QString program, Log log, QObject* parent = nullptr);
    ~CAlarmCommand() override;

    const QString& Program() const { return program_; }
    // Tests shorten it; the panel keeps kTimeLimitMs.
    void SetTimeLimitMs(int ms) { timeLimitMs_ = ms; }
    int TimeLimitMs() const { return timeLimitMs_; }
    int Running() const { return running_; }
    std::size_t Waiting() const { return waiting_.size(); }

    // Raised and cleared start the program (or queue it); an acknowledgement does nothing.
    void OnEvent(const AlarmEvent& event);

private:
    void StartNext();
    void Run(const AlarmEvent& event);
    void Done(QProcess* process);

    QString program_;
    Log log_;
    int timeLimitMs_ = kTimeLimitMs;
    int running_ = 0;
    std::deque<AlarmEvent> waiting_;
};

}  // namespace korva
