/*
 * Runs the configured program once per raise or clear, through a bounded queue. OnEvent starts a
 * run while fewer than kMaxRunning are running. Otherwise it queues the event, or drops it with a
 * log line when kMaxWaiting already wait. Each run owns a QProcess parented to this object, plus a
 * single-shot time limit parented to that process. A failed start or a finish calls Done, which
 * frees the slot and starts waiting events in arrival order; running_ counts the processes started
 * and not yet done.
 */
#include "alarms/AlarmCommand.h"

#include <QDateTime>
#include <QProcess>
#include <QTimer>

#include "alarms/AlarmCommandCall.h"
#include "platform/DeviceText.h"

namespace korva {

namespace {
std::string Local(const QString& text) {
    return ToDeviceText(text);
}
}  // namespace

CAlarmCommand::CAlarmCommand(QString program, Log log, QObject* parent)
    : QObject(parent), program_(std::move(program)), log_(std::move(log)) {}

CAlarmCommand::~CAlarmCommand() {
    // Programs still running are not waited for: each is killed as its QProcess goes.
    for (QProcess* process : findChildren<QProcess*>()) process->disconnect(this);
}

void CAlarmCommand::OnEvent(const AlarmEvent& event) {
    // An empty program means no command is set, so nothing is queued or logged.
    if (event.change == AlarmChange::Acknowledged || program_.isEmpty()) return;
    if (running_ < kMaxRunning) {
        Run(event);
        return;
    }
    if (waiting_.size() >= kMaxWaiting) {
        log_(event.head, "Alarm command: too many waiting, not run for " +
                             std::string(ChangeWord(event.change)) + " '" + event.text + "'");
        return;
    }
    waiting_.push_back(event);
}

void CAlarmCommand::StartNext() {
    while (running_ < kMaxRunning && !waiting_.empty()) {
        // The event is copied before pop_front, which would destroy the element a reference points
        // to.
        const AlarmEvent event = waiting_.front();
        waiting_.pop_front();
        Run(event);
    }
}

void CAlarmCommand::Run(const AlarmEvent& event) {
    const qint64 ms = UtcMilliseconds(event);
    // The offset is taken at the alarm's own time, so an alarm raised before a daylight-saving
    // change keeps its offset from then.
    const int offset = QDateTime::fromMSecsSinceEpoch(ms).offsetFromUtc();
    const AlarmCommandCall call = CommandCallFor(event, offset);
    // The head's texts are 8-bit; the program gets them in the locale's encoding.
    QStringList arguments;
    for (const std::string& argument : call.arguments) arguments << FromDeviceText(argument);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : call.environment)
        environment.insert(QString::fromLatin1(name.c_str()), FromDeviceText(value));

    auto* process = new QProcess(this);
    process->setProgram(program_);
    process->setArguments(arguments);
    process->setProcessEnvironment(environment);
    // The program reads nothing and its standard output is discarded.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    // What it says about its own trouble goes where the panel's goes.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const std::string head = event.head;
    const std::string what = std::string(ChangeWord(event.change)) + " '" + event.text + "'";
    auto* limit = new QTimer(process);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, process, [this, process, head, what] {
        // The mark lets the finished handler skip its own message, since the kill is reported
        // here.
        process->setProperty("ended", true);
        log_(head, "Alarm command '" + Local(program_) + "' for " + what + " ran past " +
                       std::to_string(timeLimitMs_ / 1000) + " s and was ended");
        process->kill();
    });
    connect(process, &QProcess::errorOccurred, this,
            [this, process, head, what](QProcess::ProcessError error) {
                if (error != QProcess::FailedToStart) return;  // finished() follows the others
                log_(head, "Alarm command '" + Local(program_) + "' for " + what +
                               " could not be started: " + Local(process->errorString()));
                // A process that never started sends no finished signal, so its slot is freed
                // here.
                Done(process);
            });
    connect(process, &QProcess::finished, this,
            [this, process, head, what](int code, QProcess::ExitStatus status) {
                if (process->property("ended").toBool()) {
                    // Said when it was ended.
                } else if (status == QProcess::CrashExit) {
                    log_(head, "Alarm command '" + Local(program_) + "' for " + what + " crashed");
                } else if (code != 0) {
                    log_(head, "Alarm command '" + Local(program_) + "' for " + what +
                                   " exited with status " + std::to_string(code));
                }
                Done(process);
            });
    // running_ goes up before start(), so Done finds the run counted whenever it is called.
    ++running_;
    limit->start(timeLimitMs_);
    process->start();
}

void CAlarmCommand::Done(QProcess* process) {
    // Done counts each process once; a second call for the same process does nothing.
    if (process->property("done").toBool()) return;
    process->setProperty("done", true);
    --running_;
    // deleteLater, because Done is called from one of the process's own signals.
    process->deleteLater();
    StartNext();
}

}  // namespace korva
