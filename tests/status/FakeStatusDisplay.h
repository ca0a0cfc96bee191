#pragma once
// A status display that remembers what the readers wrote into it. Fields start with marker
// texts so that a test sees which ones a reader left alone.

#include <map>
#include <string>

#include "status/StatusDisplay.h"

namespace korva::testing {

class FakeStatusDisplay : public StatusDisplay {
public:
    FakeStatusDisplay();

    void ClearModeIndicators() override;
    void LightModeIndicator(ModeIndicator which) override { lit[which] = true; }
    void ShowLamp(LampField which, LampLook look) override { lamps[which] = look; }
    void ShowValue(ValueField which, const std::string& text) override { values[which] = text; }
    void ShowHours(HourField which, const std::string& text) override { hours[which] = text; }
    int SliderPosition() const override { return slider; }
    void MoveSlider(int position) override { slider = position; }
    void SetSliderTickInterval(int interval) override { tickInterval = interval; }
    void ShowLevelLabel(const std::string& text) override { levelLabel = text; }
    void PostStatusTexts() override { ++posts; }

    // The lit indicators, e.g. "RUN", or "" when none is lit.
    std::string LitIndicators() const;

    std::map<ModeIndicator, bool> lit;
    std::map<LampField, LampLook> lamps;
    std::map<ValueField, std::string> values;
    std::map<HourField, std::string> hours;
    int slider = 0;
    int tickInterval = 0;
    std::string levelLabel = "old";
    int posts = 0;
};

}  // namespace korva::testing
