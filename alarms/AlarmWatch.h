#pragma once
// One head's alarm rules at work: reads what the head reports (AlarmInputs) each time it changes
// and raises or clears that head's alarms in the book. A head that does not answer is an alarm
// only after kSilentAlarmMs, so the watch also says when it wants to look again; the clock is
// injected, so that rule is tested without waiting.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "alarms/AlarmBook.h"
#include "alarms/AlarmRules.h"

namespace korva {

class AlarmWatch {
public:
    using SteadyClock = std::function<std::int64_t()>;  // milliseconds, never going back

    AlarmWatch(std::string head, AlarmBook& book, AlarmLimits limits, SteadyClock now);
    AlarmWatch(const AlarmWatch&) = delete;
    AlarmWatch& operator=(const AlarmWatch&) = delete;

    // Applies the rules to what the head reports now. Returns how many milliseconds from now the
    // watch must look again although nothing changed (a head that went silent), or nothing.
    std::optional<std::int64_t> Evaluate(const AlarmInputs& in);
    // Looks again with what it was told last: the time has passed.
    std::optional<std::int64_t> Tick() { return Evaluate(last_); }

    // New limits: a temperature alarm of the old limit is cleared and the last reading is held
    // against the new one at once.
    void SetLimits(const AlarmLimits& limits);
    const AlarmLimits& Limits() const { return limits_; }
    const std::string& Head() const { return head_; }

private:
    struct Limit {
        LimitPart part;
        std::optional<float> reading;  // the last readable value: unreadable ones change nothing
        std::string raised;            // the text of its active alarm, or empty
    };
    void Set(const std::string& text, bool holds, bool critical, std::string* raised = nullptr);
    void ApplyLimit(Limit& limit, float threshold);
    float Threshold(LimitPart part) const;

    std::string head_;
    AlarmBook& book_;
    AlarmLimits limits_;
    SteadyClock now_;
    AlarmInputs last_;
    Limit limitState_[3] = {
        {LimitPart::Diode, {}, {}}, {LimitPart::HeatSink, {}, {}}, {LimitPart::Nlo, {}, {}}};
    std::set<std::string> faults_;             // raised
    std::optional<std::int64_t> silentSince_;  // the head stopped answering then
    std::string silentRaised_;                 // the text it was raised with, or empty
};

}  // namespace korva
