/*
 * Publishes the watched heads' states, queued alarm messages and a presence status through a
 * BrokerConnection, and does all of it on the Qt event loop. Events from the network thread
 * (connected, lost, acknowledged, drained) are posted back through Post and handled by the On*
 * methods. A head's listener only marks the head as changed. OfferChanged then runs from the
 * dispatcher's aboutToBlock signal or from spacedLater_, and offers each changed head once its
 * pacer's spacing allows; refresh_ forces out stale states. Offer skips unchanged states and parks
 * a head as waiting while the connection is full; OnDrained offers it again.
 */
#include "mqtt/MqttPublisher.h"

#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QSettings>
#include <algorithm>

namespace korva {

// Held through unique_ptr in heads_, so the raw pointer captured by the head's listener stays
// valid as the vector grows.
struct CMqttPublisher::Watched {
    Head* head = nullptr;
    Head::ListenerId listener = 0;
    std::string topic;
    StatePacer pacer;
    bool waiting = false;  // offered while the library was full
    // Set if any of the parked offers was forced, so the offer made after draining still sends an
    // unchanged state.
    bool waitingForced = false;
    bool changed = false;  // told of a change not offered yet
};

namespace {
std::string HostName() {
    char name[256] = {};
    // The buffer is zeroed and one byte longer than the length passed, so the name is terminated
    // even when gethostname truncates it.
    if (::gethostname(name, sizeof name - 1) != 0) return "localhost";
    return name;
}

// Hands `handler` to `receiver`'s thread; nothing runs once the receiver is gone.
template <typename Handler>
void Post(QObject* receiver, Handler handler) {
    // Once the receiver is destroyed, the guard reads null and the posted handler is skipped.
    QPointer<QObject> guard(receiver);
    QMetaObject::invokeMethod(
        receiver,
        [guard, handler = std::move(handler)] {
            if (guard) handler();
        },
        Qt::QueuedConnection);
}
}  // namespace

MqttChoice MqttChoiceFromSettings() {
    QSettings settings(QSettings::IniFormat, QSettings::UserScope,
                       QCoreApplication::organizationName(), QCoreApplication::applicationName());
    settings.beginGroup(QStringLiteral("MQTT"));
    MqttChoice choice;
    choice.url = settings.value(QStringLiteral("URL")).toString().toStdString();
    choice.prefix = settings.value(QStringLiteral("Prefix")).toString().toStdString();
    // The file paths go through toLocal8Bit to get the system's encoding, while URL and prefix use
    // toStdString, which gives UTF-8.
    choice.caFile = settings.value(QStringLiteral("CA")).toString().toLocal8Bit().toStdString();
    choice.passwordFile =
        settings.value(QStringLiteral("PasswordFile")).toString().toLocal8Bit().toStdString();
    return choice;
}

CMqttPublisher::CMqttPublisher(MqttOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)), topics_{options_.prefix} {
    // Ticks every kCheckEvery (10 s); at each tick RefreshDue picks the heads whose last state is
    // at least 50 s old.
    refresh_.setInterval(static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(StatePacer::kCheckEvery).count()));
    connect(&refresh_, &QTimer::timeout, this, &CMqttPublisher::Refresh);
    spacedLater_.setSingleShot(true);
    connect(&spacedLater_, &QTimer::timeout, this, [this] { OfferChanged(false); });
    // Without a dispatcher at construction, only spacedLater_ drives OfferChanged.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                &CMqttPublisher::OnAboutToSleep);
}

CMqttPublisher::~CMqttPublisher() {
    if (connection_) connection_->Stop(std::string(), std::string(), std::chrono::milliseconds(0));
    // Removing the listeners stops the heads from calling into Watched entries that are about to
    // be destroyed.
    for (const auto& watched : heads_) watched->head->RemoveChangeListener(watched->listener);
}

bool CMqttPublisher::Start(std::string* problem) {
    BrokerSettings settings;
    settings.url = options_.url;
    settings.password = options_.password;
    settings.caFile = options_.caFile;
    // The process id keeps the ids of two panels on one host apart.
    settings.clientId = "korva-" + HostName() + "-" + std::to_string(::getpid());
    settings.willTopic = topics_.Status();
    BrokerConnection::Events events;
    // These callbacks run on the network thread; each one only posts, so this object's state is
    // touched only on the event loop.
    events.connected = [this] { Post(this, [this] { OnConnected(); }); };
    events.lost = [this](const std::string& reason, std::chrono::seconds retryIn) {
        const int seconds = static_cast<int>(retryIn.count());
        Post(this, [this, reason, seconds] { OnLost(reason, seconds); });
    };
    events.acknowledged = [this](int) { Post(this, [this] { OnAcknowledged(); }); };
    events.drained = [this] { Post(this, [this] { OnDrained(); }); };
    connection_ = std::make_unique<BrokerConnection>();
    SetText(QStringLiteral("Broker: connecting to %1")
                .arg(QString::fromStdString(ShowBrokerUrl(options_.url))));
    if (!connection_->Start(settings, std::move(events), problem)) return false;
    // Refresh starts only when the connection could start.
    refresh_.start();
    return true;
}

void CMqttPublisher::Stop() {
    // Acts only once, and only after Start has created a connection.
    if (stopped_ || !connection_) return;
    // The heads' last states (let go, offline) go before "offline".
    OfferChanged(true);
    // Set after OfferChanged because Offer returns at once when stopped_ is true.
    stopped_ = true;
    refresh_.stop();
    connection_->Stop(topics_.Status(), "offline", std::chrono::milliseconds(kStopLimitMs));
    // Once this is false, RemoveHead no longer publishes an empty retained message.
    connected_ = false;
    SetText(QStringLiteral("Broker: disconnected"));
}

void CMqttPublisher::AddHead(Head& head) {
    auto watched = std::make_unique<Watched>();
    watched->head = &head;
    // The topic is fixed from the name the head has when it is added.
    watched->topic = topics_.State(head.Name());
    Watched* raw = watched.get();
    watched->listener = head.AddChangeListener([this, raw] { Changed(*raw); });
    heads_.push_back(std::move(watched));
    // Forced, so the current state goes out at once if connected; otherwise OnConnected sends it.
    Offer(*raw, true);
}

void CMqttPublisher::RemoveHead(Head& head, bool clearRetained) {
    const auto it = std::find_if(heads_.begin(), heads_.end(),
                                 [&head](const auto& watched) { return watched->head == &head; });
    if (it == heads_.end()) return;
    head.RemoveChangeListener((*it)->listener);
    // An empty retained message takes the retained state off the broker.
    if (clearRetained && connected_) connection_->Publish((*it)->topic, std::string(), 0, true);
    // Erased after the listener is removed, so the raw pointer captured by the listener is never
    // used again.
    heads_.erase(it);
}

void CMqttPublisher::PublishAlarm(const AlarmEvent& event) {
    if (event.change == AlarmChange::Acknowledged || stopped_) return;
    // The payload is built now, so its time is the event's time and not the sending time.
    alarms_.Push({event.head, topics_.Alarm(event.head), AlarmJson(event)});
    PumpAlarms();
}

void CMqttPublisher::Changed(Watched& watched) {
    watched.changed = true;
    // Only marks the head; reading it waits for OfferChanged, so several reports in one pass of
    // the loop lead to one read.
    changes_ = true;
    // For a loop that does not sleep for a while (a busy one, or one spun by hand); one that
    // sleeps offers the change first and stops it.
    if (!spacedLater_.isActive()) spacedLater_.start(StatePacer::kSpacing);
}

void CMqttPublisher::OnAboutToSleep() {
    if (changes_) OfferChanged(false);
}

void CMqttPublisher::OfferChanged(bool all) {
    changes_ = false;
    const auto now = PublishClock::now();
    // The shortest spacing still left among the heads held back, used as the timer's delay.
    auto nextDue = PublishClock::duration::max();
    for (const auto& watched : heads_) {
        if (!watched->changed) continue;
        // With all, every changed head goes regardless of spacing. Otherwise a head sent 100 ms
        // ago has 150 ms left: it stays marked, and the timer is started for 150 ms.
        const auto left = all ? PublishClock::duration::zero() : watched->pacer.SpacingLeft(now);
        if (left > PublishClock::duration::zero()) {
            changes_ = true;
            nextDue = std::min(nextDue, left);
            continue;
        }
        // Cleared before Offer, which may still drop the state while disconnected; a reconnect
        // forces every head out anyway.
        watched->changed = false;
        Offer(*watched, false);
    }
    // Only a head that changes faster than the spacing waits; the loop is awake for it anyway,
    // and the timer makes sure its last change goes out.
    if (changes_)
        spacedLater_.start(std::chrono::ceil<std::chrono::milliseconds>(nextDue));
    else
        spacedLater_.stop();
}

void CMqttPublisher::Offer(Watched& watched, bool force) {
    if (!connected_ || stopped_) return;
    const StateValues values = ReadState(*watched.head);
    // An unforced offer of the state last sent does nothing.
    if (!force && !watched.pacer.Changed(values)) return;
    // The limit is the number of heads, so the library holds at most one state per head.
    if (connection_->Full(static_cast<int>(heads_.size()))) {
        watched.waiting = true;
        watched.waitingForced = watched.waitingForced || force;
        return;
    }
    const int mid = connection_->Publish(
        watched.topic, StateJson(values, std::chrono::system_clock::now()), 0, true);
    // On a zero result the pacer keeps the last state sent, so the next change or refresh tries
    // again.
    if (mid == 0) return;
    watched.pacer.Sent(values, PublishClock::now());
}

void CMqttPublisher::PumpAlarms() {
    while (connected_ && !alarms_.Empty() && alarmsInFlight_ < kAlarmsInFlight) {
        const QueuedAlarm& alarm = alarms_.Front();
        // The alarm is popped only after Publish returns non-zero, so a refused alarm stays at the
        // front and is tried again on the next acknowledgement or connect.
        if (connection_->Publish(alarm.topic, alarm.payload, 1, false, true) == 0) return;
        ++alarmsInFlight_;
        alarms_.Pop();
    }
}

void CMqttPublisher::OnAcknowledged() {
    // One sent again by the library for an earlier connection is not counted any more.
    alarmsInFlight_ = std::max(alarmsInFlight_ - 1, 0);
    PumpAlarms();
}

void CMqttPublisher::OnDrained() {
    for (const auto& watched : heads_) {
        if (!watched->waiting) continue;
        // Read before clearing, because Offer sets the flags again if the library is still full.
        const bool force = watched->waitingForced;
        watched->waiting = false;
        watched->waitingForced = false;
        Offer(*watched, force);
    }
}

void CMqttPublisher::OnConnected() {
    if (stopped_) return;
    connected_ = true;
    SetText(QStringLiteral("Broker: connected"));
    LogToHeads("Broker: connected to " + ShowBrokerUrl(options_.url) + ", publishing under " +
               topics_.prefix);
    // Drop counts are written to the log of each head with a matching name; counts for heads no
    // longer watched go with the map.
    for (const auto& [head, count] : alarms_.TakeDropped()) {
        for (const auto& watched : heads_)
            if (watched->head->Name() == head)
                watched->head->Log().Append("Broker: " + std::to_string(count) +
                                            " alarm messages dropped while the broker was away "
                                            "(the oldest go first beyond " +
                                            std::to_string(AlarmQueue::kCapacity) + ")");
    }
    // "online" goes first, retained at QoS 1, before the states and the queued alarms below.
    connection_->Publish(topics_.Status(), "online", 1, true);
    // What the library held for the lost connection is its own now (it sends QoS 1 again by
    // itself and drops QoS 0): the new connection starts with every place free.
    alarmsInFlight_ = 0;
    for (const auto& watched : heads_) {
        watched->waiting = false;
        watched->waitingForced = false;
        // After Forget, each head counts as never sent, so Changed is true and a refresh is due.
        watched->pacer.Forget();
        Offer(*watched, true);
    }
    PumpAlarms();
}

void CMqttPublisher::OnLost(const std::string& reason, int retrySeconds) {
    if (stopped_) return;
    connected_ = false;
    // Queued alarms stay in alarms_; PumpAlarms does nothing until connected_ is true again.
    alarmsInFlight_ = 0;
    SetText(QStringLiteral("Broker: reconnecting in %1 s (%2)")
                .arg(retrySeconds)
                .arg(QString::fromStdString(reason)));
    LogToHeads("Broker: " + ShowBrokerUrl(options_.url) + ": " + reason);
}

void CMqttPublisher::Refresh() {
    const auto now = PublishClock::now();
    for (const auto& watched : heads_)
        if (watched->pacer.RefreshDue(now)) Offer(*watched, true);
}

void CMqttPublisher::RepublishAll() {
    for (const auto& watched : heads_) Offer(*watched, true);
}

int CMqttPublisher::MessagesWithLibrary() const {
    // What the connection reports it holds, plus the alarms not yet acknowledged.
    return (connection_ ? connection_->Held() : 0) + alarmsInFlight_;
}

void CMqttPublisher::SetText(const QString& text) {
    // The listener hears only real changes of the text.
    if (text == brokerText_) return;
    brokerText_ = text;
    if (textListener_) textListener_(text);
}

void CMqttPublisher::LogToHeads(const std::string& line) {
    // A broker that stays away says so once, not at every attempt.
    if (line == lastLogged_) return;
    // Only the last line is remembered, so two lines that alternate are both logged each time.
    lastLogged_ = line;
    for (const auto& watched : heads_) watched->head->Log().Append(line);
}

}  // namespace korva
