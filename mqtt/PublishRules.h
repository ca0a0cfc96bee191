#pragma once
// The rules by which the panel publishes, apart from any clock or network so that they can be
// tested with times of the test's choosing:
//  - ReconnectBackoff: the next attempt after a failed or lost connection, 1 s doubling to 30 s,
//    back to 1 s once the broker has accepted a connection;
//  - StatePacer: a head's state goes out when something in it changed, and at least once a
//    minute while it does not (dashboards tell a stale panel from a quiet head by the time);
//  - AlarmQueue: alarm messages waiting for the broker, at most 1000, the oldest dropped first
//    and counted for the head whose alarm it was.

#include <chrono>
#include <cstddef>
#include <deque>
#include <map>
#include <string>

#include "mqtt/MqttMessages.h"

namespace korva {

using PublishClock = std::chrono::steady_clock;

class ReconnectBackoff {
public:
    static constexpr std::chrono::seconds kFirst{1};
    static constexpr std::chrono::seconds kLongest{30};

    // An attempt failed, or the connection was lost, at `now`: the time of the next attempt.
    PublishClock::time_point Failed(PublishClock::time_point now);
    // The broker accepted a connection: the next loss is retried after kFirst again.
    void Connected() { next_ = kFirst; }
    // The wait the next failure will be given.
    std::chrono::seconds NextDelay() const { return next_; }

private:
    std::chrono::seconds next_ = kFirst;
};

class StatePacer {
public:
    static constexpr std::chrono::seconds kRefresh{60};
    // How often the program asks RefreshDue; a state older than kRefresh - kCheckEvery is sent
    // again, so none is older than kRefresh when it is.
    static constexpr std::chrono::seconds kCheckEvery{10};

    // The least time between two states: a flooding head costs at most four a second.
    static constexpr std::chrono::milliseconds kSpacing{250};

    // Whether `values` should go out now: it differs from what was sent last (or nothing was).
    bool Changed(const StateValues& values) const { return !sentAny_ || values != sent_; }
    // How long a changed state still waits for kSpacing; zero when it may go now.
    PublishClock::duration SpacingLeft(PublishClock::time_point now) const {
        const auto since = now - sentAt_;
        if (!sentAny_ || since >= kSpacing) return PublishClock::duration::zero();
        return kSpacing - since;
    }
    bool RefreshDue(PublishClock::time_point now) const {
        return !sentAny_ || now - sentAt_ >= kRefresh - kCheckEvery;
    }
    void Sent(const StateValues& values, PublishClock::time_point now) {
        sent_ = values;
        sentAt_ = now;
        sentAny_ = true;
    }
    // The broker was away: whatever was sent before may not have reached it.
    void Forget() { sentAny_ = false; }

private:
    StateValues sent_;
    PublishClock::time_point sentAt_{};
    bool sentAny_ = false;
};

struct QueuedAlarm {
    std::string head;
    std::string topic;
    std::string payload;
};

class AlarmQueue {
public:
    static constexpr std::size_t kCapacity = 1000;

    void Push(QueuedAlarm alarm);
    bool Empty() const { return alarms_.empty(); }
    std::size_t Size() const { return alarms_.size(); }
    const QueuedAlarm& Front() const { return alarms_.front(); }
    void Pop() { alarms_.pop_front(); }
    // How many of each head's alarms were dropped since the last call.
    std::map<std::string, int> TakeDropped();

private:
    std::deque<QueuedAlarm> alarms_;
    std::map<std::string, int> dropped_;
};

}  // namespace korva
