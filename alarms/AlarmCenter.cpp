/*
 * Ties one AlarmBook to the heads it watches, the desktop notifier, the alarm command and the
 * Alarms window. Each watched head gets an AlarmWatch, which is evaluated on every change of the
 * head and again when a single-shot timer fires; the watch itself returns that timer's delay. The
 * book's single row listener logs raises and clears to the head's Messages log, then passes the
 * event to the notifier, the command and the head-changed handler, in that order. Watched entries
 * live behind unique_ptr, so the raw pointers captured by their callbacks stay valid as the vector
 * grows.
 */
#include "alarms/AlarmCenter.h"

#include <QElapsedTimer>
#include <algorithm>

#include "alarms/AlarmCommand.h"
#include "alarms/AlarmLimitsDlg.h"
#include "alarms/AlarmSettings.h"
#include "alarms/AlarmsDlg.h"
#include "alarms/DesktopNotifier.h"
#include "head/Head.h"

namespace korva {

namespace {
std::int64_t SteadyMs() {
    // The static timer starts on the first call and is shared by every watch. It counts monotonic
    // milliseconds from then and does not follow changes to the wall clock.
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}
}  // namespace

struct CAlarmCenter::Watched {
    Head* head = nullptr;
    Head::ListenerId listener = 0;
    std::unique_ptr<AlarmWatch> watch;
    // Armed only while a silent head's time runs, so a head at rest costs no wake-up.
    QTimer tick;
};

CAlarmCenter::CAlarmCenter(QString command, QObject* parent) : QObject(parent) {
    // Log finds the head by name, so a line for a head that is not watched is dropped.
    const auto log = [this](const std::string& head, const std::string& line) { Log(head, line); };
    notifier_ = std::make_unique<CDesktopNotifier>(log);
    if (command.isEmpty()) command = ReadAlarmCommand();
    command_ = std::make_unique<CAlarmCommand>(command, log);
    // Added before any other listener, so it is told before listeners added later through
    // AddListener.
    book_.AddRowListener([this](const AlarmEvent& event, const AlarmRow& row) {
        if (event.change != AlarmChange::Acknowledged)
            Log(event.head, std::string("Alarm ") + ChangeWord(event.change) + ": " + event.text);
        notifier_->OnEvent(event, row);
        command_->OnEvent(event);
        if (headChanged_) headChanged_(event.head);
    });
}

// Each head's change listener is removed before its entry is freed, because that listener holds a
// raw pointer to the entry.
CAlarmCenter::~CAlarmCenter() {
    for (auto& watched : watched_) watched->head->RemoveChangeListener(watched->listener);
    watched_.clear();
    window_.reset();
}

void CAlarmCenter::Watch(Head& head) {
    auto watched = std::make_unique<Watched>();
    watched->head = &head;
    watched->watch =
        std::make_unique<AlarmWatch>(head.Name(), book_, ReadAlarmLimits(head.Name()), SteadyMs);
    watched->tick.setSingleShot(true);
    Watched* raw = watched.get();
    connect(&watched->tick, &QTimer::timeout, this, [this, raw] { Evaluate(*raw); });
    watched->listener = head.AddChangeListener([this, raw] { Evaluate(*raw); });
    watched_.push_back(std::move(watched));
    // One evaluation at once, so a head that is already faulty or silent gets its alarms and timer
    // without waiting for a change.
    Evaluate(*raw);
}

void CAlarmCenter::Unwatch(Head& head) {
    const auto it = std::find_if(watched_.begin(), watched_.end(),
                                 [&head](const auto& watched) { return watched->head == &head; });
    if (it == watched_.end()) return;
    head.RemoveChangeListener((*it)->listener);
    // Erasing destroys the entry's QTimer, which stops any pending tick.
    watched_.erase(it);
}

AlarmWatch* CAlarmCenter::WatchOf(const std::string& head) const {
    for (const auto& watched : watched_)
        if (watched->head->Name() == head) return watched->watch.get();
    return nullptr;
}

void CAlarmCenter::Evaluate(Watched& watched) {
    Head& head = *watched.head;
    const auto next =
        watched.watch->Evaluate(InputsOf(head.HasStarted(), head.State(), head.Status()));
    // The delay is at least 1 ms, so a due time of 0 or less, for example -5, still arms the timer
    // as 1 ms. No due time stops the timer.
    if (next)
        watched.tick.start(static_cast<int>(std::max<std::int64_t>(*next, 1)));
    else
        watched.tick.stop();
}

void CAlarmCenter::Log(const std::string& head, const std::string& line) {
    for (const auto& watched : watched_)
        if (watched->head->Name() == head) {
            watched->head->Log().Append(line);
            return;
        }
}

void CAlarmCenter::ShowWindow() {
    // The window is made once and kept until the centre goes. Its limits handler opens the dialog
    // with the window as parent.
    if (!window_) {
        window_ = std::make_unique<CAlarmsDlg>(book_);
        window_->SetLimitsHandler(
            [this](const std::string& head) { EditLimits(head, window_.get()); });
    }
    window_->showNormal();
    window_->raise();
    window_->activateWindow();
}

void CAlarmCenter::ApplyLimits(const std::string& head, const AlarmLimits& limits) {
    WriteAlarmLimits(head, limits);
    // The limits are stored even for a head that is not watched. A live watch takes them at once.
    if (AlarmWatch* watch = WatchOf(head)) watch->SetLimits(limits);
}

void CAlarmCenter::EditLimits(const std::string& head, QWidget* parent) {
    std::vector<std::string> heads;
    for (const auto& watched : watched_) heads.push_back(watched->head->Name());
    // With no watched heads no dialog opens.
    if (heads.empty()) return;
    auto* dialog = new CAlarmLimitsDlg(
        heads,
        [this](const std::string& name) {
            const AlarmWatch* watch = WatchOf(name);
            // A watched head shows its live limits; any other head shows its stored limits.
            return watch ? watch->Limits() : ReadAlarmLimits(name);
        },
        [this](const std::string& name, const AlarmLimits& limits) { ApplyLimits(name, limits); },
        parent);
    // The dialog deletes itself when closed. open() is window-modal and returns at once.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (!head.empty()) dialog->ShowHead(head);
    dialog->open();
}

}  // namespace korva
