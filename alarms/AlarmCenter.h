#pragma once
// The program's alarms in one place: one book for every head, a watch per head that reads the
// head at each of its changes (and when a silent head's time is up), the desktop notifications,
// the alarm command and the Alarms window. The program adds and removes heads; whoever passes
// alarms on (an audit trail, a broker) listens to the book.

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "alarms/AlarmBook.h"
#include "alarms/AlarmWatch.h"

class QWidget;

namespace korva {

class CAlarmCommand;
class CAlarmsDlg;
class CDesktopNotifier;
class Head;

class CAlarmCenter : public QObject {
    Q_OBJECT
public:
    // `command`: the alarm command's program for this run; empty: the stored one, if any.
    explicit CAlarmCenter(QString command = QString(), QObject* parent = nullptr);
    ~CAlarmCenter() override;

    AlarmBook& Book() { return book_; }
    // Watches `head` with its stored limits until Unwatch (before the head goes).
    void Watch(Head& head);
    void Unwatch(Head& head);
    AlarmWatch* WatchOf(const std::string& head) const;

    // Every alarm event of every head (see AlarmBook::AddListener).
    int AddListener(AlarmBook::Listener listener) { return book_.AddListener(std::move(listener)); }
    void RemoveListener(int id) { book_.RemoveListener(id); }
    // Told with the head's name after each change of its alarms (its tile says so).
    void SetHeadAlarmsChanged(std::function<void(const std::string& head)> handler) {
        headChanged_ = std::move(handler);
    }
    std::vector<std::string> ActiveTexts(const std::string& head) const {
        return book_.ActiveTexts(head);
    }

    // The Alarms window, made on first use.
    void ShowWindow();
    CAlarmsDlg* Window() const { return window_.get(); }
    // The limits of `head` edited (stored and applied at once).
    void ApplyLimits(const std::string& head, const AlarmLimits& limits);
    // Opens the "Alarm limits" dialog on `head` (empty: the first).
    void EditLimits(const std::string& head, QWidget* parent);

    CAlarmCommand* Command() const { return command_.get(); }
    CDesktopNotifier* Notifier() const { return notifier_.get(); }

private:
    struct Watched;
    void Evaluate(Watched& watched);
    void Log(const std::string& head, const std::string& line);

    AlarmBook book_;
    std::vector<std::unique_ptr<Watched>> watched_;
    std::unique_ptr<CDesktopNotifier> notifier_;
    std::unique_ptr<CAlarmCommand> command_;
    std::unique_ptr<CAlarmsDlg> window_;
    std::function<void(const std::string& head)> headChanged_;
};

}  // namespace korva
