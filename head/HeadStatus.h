#pragma once
// What a head last reported, read by the status page's own rules but without a page: the mode
// as the status line names it ("RUN 60%"), the lit mode lamp, the key switch and interlock,
// the five readings as the page shows them, and the faults of its last error answer in words.
// The Heads overview shows it on the head's tile; it is kept whether a window is open or not.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "errors/ErrorSet.h"
#include "status/StatusDisplay.h"
#include "status/StatusReader.h"
#include "trends/TrendSample.h"

namespace korva {

class HeadStatus : private StatusDisplay {
public:
    HeadStatus();
    HeadStatus(const HeadStatus&) = delete;
    HeadStatus& operator=(const HeadStatus&) = delete;

    // A line of the status request (status, level and hours reports, beam-mode answers).
    void OnStatusReply(const std::string& line);
    // A "?ERROR" answer: its faults replace the last ones.
    void OnErrorAnswer(const std::string& text);
    // The head no longer reports (lost, let go, or the program ends): nothing shown is current.
    void OnLost();

    // Empty until a report named a mode.
    const std::string& ModeText() const { return modeText_; }
    // The lamp lit for the mode (none for ADJUSTING, Error and no report).
    std::optional<ModeIndicator> Lamp() const { return lamp_; }
    std::optional<bool> KeySwitchOn() const { return keySwitch_; }
    std::optional<bool> InterlockOn() const { return interlock_; }
    // The reading as the status page shows it ("294W", "25.9\xB0C"; 8-bit), empty when unread.
    const std::string& Value(ValueField which) const {
        return values_[static_cast<std::size_t>(which)];
    }
    // The readings as numbers (W, A, °C), read by the same rules; unset while unread or
    // unreadable, never 0 for it.
    std::optional<float> Reading(Quantity which) const { return readings_.Value(which); }
    // The mode of the last report that named one of the six.
    std::optional<HeadMode> Mode() const { return readings_.Mode(); }
    // The faults active in the last error answer, part by part: "Diode: no current".
    std::vector<std::string> Faults() const;
    bool HasFaults() const;
    // The last error answer carried the warning mark.
    bool Warning() const { return warning_; }
    // Changes with everything shown, so a view repaints only what has changed.
    unsigned Revision() const { return revision_; }

private:
    // StatusDisplay
    void ClearModeIndicators() override { lampPending_.reset(); }
    void LightModeIndicator(ModeIndicator which) override { lampPending_ = which; }
    void ShowLamp(LampField which, LampLook look) override;
    void ShowValue(ValueField which, const std::string& text) override;
    void ShowHours(HourField, const std::string&) override {}
    int SliderPosition() const override { return level_; }
    void MoveSlider(int position) override { level_ = position; }
    void SetSliderTickInterval(int) override {}
    void ShowLevelLabel(const std::string&) override {}
    void PostStatusTexts() override;

    template <typename T>
    void Set(T& field, T value) {
        if (field == value) return;
        field = std::move(value);
        ++revision_;
    }

    CStatusReader reader_;
    std::string modeText_;
    std::optional<ModeIndicator> lamp_;
    std::optional<ModeIndicator> lampPending_;
    std::optional<bool> keySwitch_;
    std::optional<bool> interlock_;
    std::array<std::string, 5> values_{};
    TrendSample readings_;  // the numbers behind values_ and the mode
    int level_ = 0;
    ErrorSet errors_;
    bool warning_ = false;
    unsigned revision_ = 0;
};

}  // namespace korva
