/*
 * Keeps a head's latest status by acting as the display of a status reader. Each display hook
 * stores what a page would show and bumps the revision only when a value really changes. An error
 * answer replaces the faults and the warning, and a lost head blanks every text and lamp.
 */
#include "head/HeadStatus.h"

#include "link/SafeMid.h"
#include "status/ErrorAnswer.h"
#include "trends/StatusSample.h"

namespace korva {

HeadStatus::HeadStatus() : reader_(*this) {}

void HeadStatus::OnStatusReply(const std::string& line) {
    // The reader reports what it reads through the StatusDisplay hooks below.
    reader_.OnReply(line);
    // The numbers change with the texts shown, so they need no revision of their own.
    if (const std::optional<TrendSample> sample = SampleFromStatusReply(line, 0)) {
        if (sample->IsReport()) {
            readings_ = *sample;
        } else if (sample->BreaksReadings()) {
            readings_ = TrendSample();
        }
    }
    // A report that lit no lamp leaves them all dark.
    if (Contains(line, "?STAT")) Set(lamp_, lampPending_);
}

void HeadStatus::PostStatusTexts() {
    Set(modeText_, reader_.GetModeText());
}

void HeadStatus::ShowLamp(LampField which, LampLook look) {
    std::optional<bool>& field = which == LampField::KeySwitch ? keySwitch_ : interlock_;
    if (look == LampLook::NoData) {
        // Going to no data bumps the revision only if the lamp had a value.
        if (field) ++revision_;
        field.reset();
        return;
    }
    const bool on = look == LampLook::On;
    // An unset optional equals neither true nor false, so the first reading of a lamp always
    // counts as a change.
    if (field == on) return;
    field = on;
    ++revision_;
}

void HeadStatus::ShowValue(ValueField which, const std::string& text) {
    Set(values_[static_cast<std::size_t>(which)], text);
}

void HeadStatus::OnErrorAnswer(const std::string& text) {
    const std::vector<std::string> before = Faults();
    const bool warned = warning_;
    warning_ = ReadErrorAnswerLook(text, warning_).warning;
    errors_.Reset();
    errors_.Read(text, false);
    // Reset and Read rebuild the set even when the answer repeats, so the faults and warning are
    // compared with their earlier values.
    if (Faults() != before || warning_ != warned) ++revision_;
}

void HeadStatus::OnLost() {
    Set(modeText_, std::string());
    Set(lamp_, std::optional<ModeIndicator>());
    Set(keySwitch_, std::optional<bool>());
    Set(interlock_, std::optional<bool>());
    for (std::string& value : values_) Set(value, std::string());
    readings_ = TrendSample();
}

std::vector<std::string> HeadStatus::Faults() const {
    std::vector<std::string> faults;
    for (const ErrorSource& source : errors_.Sources()) {
        std::string name = source.name;
        // A trailing colon on the part's name is dropped, so "Diode:" gives "Diode: no current".
        if (!name.empty() && name.back() == ':') name.pop_back();
        for (const FaultEntry& entry : source.entries)
            if (entry.active) faults.push_back(name + ": " + entry.text);
    }
    return faults;
}

bool HeadStatus::HasFaults() const {
    for (const ErrorSource& source : errors_.Sources())
        for (const FaultEntry& entry : source.entries)
            if (entry.active) return true;
    return false;
}

}  // namespace korva
