#include "alarms/AlarmWatch.h"

#include <vector>

namespace korva {

AlarmWatch::AlarmWatch(std::string head, AlarmBook& book, AlarmLimits limits, SteadyClock now)
    : head_(std::move(head)), book_(book), limits_(limits), now_(std::move(now)) {}

void AlarmWatch::Set(const std::string& text, bool holds, bool critical, std::string* raised) {
    if (holds) {
        book_.Raise(head_, text, critical);
        if (raised) *raised = text;
    } else {
        book_.Clear(head_, text);
        if (raised) raised->clear();
    }
}

float AlarmWatch::Threshold(LimitPart part) const {
    switch (part) {
        case LimitPart::Diode:
            return limits_.diode;
        case LimitPart::HeatSink:
            return limits_.heatSink;
        case LimitPart::Nlo:
            return limits_.nlo;
    }
    return limits_.diode;
}

void AlarmWatch::ApplyLimit(Limit& limit, float threshold) {
    const std::string text = LimitText(limit.part, threshold);
    // Raised under another limit: that alarm's condition is gone.
    if (!limit.raised.empty() && limit.raised != text) {
        book_.Clear(head_, limit.raised);
        limit.raised.clear();
    }
    if (!limit.reading) return;
    const bool above = *limit.reading > threshold;
    if (above == !limit.raised.empty()) return;
    Set(text, above, false, &limit.raised);
}

std::optional<std::int64_t> AlarmWatch::Evaluate(const AlarmInputs& in) {
    last_ = in;
    // At the program's end nothing is raised or cleared: the heads are let go on purpose.
    if (in.ended) return std::nullopt;

    // Faults, each on its own, in the Error History's words.
    std::set<std::string> now(in.faults.begin(), in.faults.end());
    for (auto it = faults_.begin(); it != faults_.end();) {
        if (now.count(*it)) {
            ++it;
            continue;
        }
        book_.Clear(head_, *it);
        it = faults_.erase(it);
    }
    for (const std::string& fault : in.faults)
        if (faults_.insert(fault).second) book_.Raise(head_, fault, true);

    const std::optional<float> readings[3] = {in.diode, in.heatSink, in.nlo};
    for (int i = 0; i < 3; ++i) {
        if (readings[i]) limitState_[i].reading = readings[i];
        ApplyLimit(limitState_[i], Threshold(limitState_[i].part));
    }

    Set(kNotSupportedText, in.notSupported, false);
    const bool emitting = in.mode == HeadMode::Run;
    Set(kKeySwitchText, emitting && in.keySwitchOn == false, false);
    Set(kInterlockText, emitting && in.interlockOn == false, false);

    // Silent: not answering, and not for a reason of its own (unsupported, the operator's
    // terminal, never connected).
    const bool silent = in.started && !in.online && !in.notSupported && !in.terminal;
    if (!silent) {
        silentSince_.reset();
        if (!silentRaised_.empty()) Set(silentRaised_, false, true, &silentRaised_);
        return std::nullopt;
    }
    const std::int64_t at = now_();
    if (!silentSince_) silentSince_ = at;
    if (!silentRaised_.empty()) return std::nullopt;
    const std::int64_t waited = at - *silentSince_;
    if (waited < kSilentAlarmMs) return kSilentAlarmMs - waited;
    // Named as the head's state line says it when the time is up; cleared by the same text.
    Set(in.stateLine == kNotRespondingText ? kNotRespondingText : kOfflineText, true, true,
        &silentRaised_);
    return std::nullopt;
}

void AlarmWatch::SetLimits(const AlarmLimits& limits) {
    limits_ = limits;
    if (last_.ended) return;
    for (Limit& limit : limitState_) ApplyLimit(limit, Threshold(limit.part));
}

}  // namespace korva
