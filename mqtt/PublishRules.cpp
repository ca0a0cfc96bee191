/*
 * Implements the reconnect backoff and the bounded alarm queue declared alongside.
 */
#include "mqtt/PublishRules.h"

#include <algorithm>

namespace korva {

PublishClock::time_point ReconnectBackoff::Failed(PublishClock::time_point now) {
    const std::chrono::seconds wait = next_;
    // Doubles the wait for the next failure and caps it: 1, 2, 4, 8, 16, 30, 30 s.
    next_ = std::min(next_ * 2, kLongest);
    return now + wait;
}

void AlarmQueue::Push(QueuedAlarm alarm) {
    // When the queue is full, the oldest alarm is dropped and counted against its head.
    if (alarms_.size() >= kCapacity) {
        ++dropped_[alarms_.front().head];
        alarms_.pop_front();
    }
    alarms_.push_back(std::move(alarm));
}

std::map<std::string, int> AlarmQueue::TakeDropped() {
    std::map<std::string, int> dropped;
    dropped.swap(dropped_);
    return dropped;
}

}  // namespace korva
