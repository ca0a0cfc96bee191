#pragma once
// The heads' state, their alarms and the panel's presence on an MQTT broker, read-only: the
// panel subscribes to nothing, so nothing from the broker can reach a head.
//
// On the event loop it only reads heads and hands finished messages to the connection's
// network thread (BrokerConnection), whose news comes back through the event queue. A head's
// state goes out retained when a report changes something and at least once a minute. It is
// handed to the library as the program is about to sleep after the report that changed it, so
// publishing adds no wake-up of the event loop; a head's states are at least StatePacer::kSpacing
// apart, so a flooding head costs no more than four a second. The network thread gathers what
// it is handed for a moment and writes it in one pass. The library holds at most as many state
// messages as there are heads: beyond that a head's state waits until the library has drained
// to half and is then read afresh, so a broker that stops reading holds the panel to that.
// Alarm messages wait in a queue of at most 1000 while the broker is away and go out, QoS 1, at
// most kAlarmsInFlight at a time. On every (re)connect: "online", then every head's latest
// state, then the queued alarms.

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "alarms/AlarmEvent.h"
#include "head/Head.h"
#include "mqtt/BrokerConnection.h"
#include "mqtt/MqttMessages.h"
#include "mqtt/MqttSetup.h"
#include "mqtt/PublishRules.h"

namespace korva {

class CMqttPublisher : public QObject {
    Q_OBJECT
public:
    static constexpr int kAlarmsInFlight = 20;
    // How long the clean end waits for the broker to take "offline".
    static constexpr int kStopLimitMs = 800;

    explicit CMqttPublisher(MqttOptions options, QObject* parent = nullptr);
    ~CMqttPublisher() override;

    // Starts connecting (in the background); false with the reason when the settings cannot
    // be used at all.
    bool Start(std::string* problem);
    // The clean end: "offline", then the connection goes; returns within about a second even
    // when the broker is gone.
    void Stop();

    void AddHead(Head& head);
    // Stops publishing the head; `clearRetained`: its retained state is taken off the broker
    // (the operator removed the head).
    void RemoveHead(Head& head, bool clearRetained);

    // An alarm's change, published on PREFIX/heads/NAME/alarm (raised and cleared; an
    // acknowledgement is not a change of the head's condition).
    void PublishAlarm(const AlarmEvent& event);

    // "Broker: connected", "Broker: reconnecting in 4 s (Connection refused)", ...
    const QString& BrokerText() const { return brokerText_; }
    void SetBrokerTextListener(std::function<void(const QString&)> listener) {
        textListener_ = std::move(listener);
    }
    const Topics& TopicNames() const { return topics_; }
    bool Connected() const { return connected_; }

    // Every head's state offered again now, as after a reconnect (tests and benchmarks).
    void RepublishAll();
    // Messages handed to the library and not yet gone: states and alarms (tests).
    int MessagesWithLibrary() const;
    std::size_t QueuedAlarms() const { return alarms_.Size(); }

private:
    struct Watched;

    void OnConnected();
    void OnLost(const std::string& reason, int retrySeconds);
    void OnAcknowledged();
    void OnDrained();
    void Changed(Watched& watched);
    void OnAboutToSleep();
    // The heads told of a change whose last state went out StatePacer::kSpacing ago or more
    // (or `all` of them) are offered now.
    void OfferChanged(bool all);
    void Offer(Watched& watched, bool force);
    void PumpAlarms();
    void Refresh();
    void SetText(const QString& text);
    void LogToHeads(const std::string& line);

    MqttOptions options_;
    Topics topics_;
    std::unique_ptr<BrokerConnection> connection_;
    std::vector<std::unique_ptr<Watched>> heads_;
    bool connected_ = false;
    bool stopped_ = false;
    AlarmQueue alarms_;
    int alarmsInFlight_ = 0;
    QTimer refresh_;
    QTimer spacedLater_;    // a head's change that waits for its spacing
    bool changes_ = false;  // a head was told of a change not offered yet
    QString brokerText_;
    std::string lastLogged_;
    std::function<void(const QString&)> textListener_;
};

// The [MQTT] group of the settings (URL, Prefix, CA, PasswordFile), used when the command line
// names no broker.
MqttChoice MqttChoiceFromSettings();

}  // namespace korva
