#pragma once
// What the status readers write into: the indicators, fields and slider of the status page,
// seen as plain setters so that the readers know nothing of widgets and can be tested alone.

#include <string>

namespace korva {

enum class ModeIndicator { Off, Standby, Test, Run };
enum class LampField { KeySwitch, Interlock };
enum class ValueField { Power, NloTemperature, DiodeTemperature, DiodeCurrent, HeatSink };
enum class HourField { General, Standby, Laser, Power };

// How a key-switch or interlock lamp looks: green "ON", red "OFF", or the blank no-data look
// (which keeps the old text and shows only at the next repaint).
enum class LampLook { On, Off, NoData };

class StatusDisplay {
public:
    virtual ~StatusDisplay() = default;

    // Every mode indicator grey, then (separately) one of them green.
    virtual void ClearModeIndicators() = 0;
    virtual void LightModeIndicator(ModeIndicator which) = 0;

    virtual void ShowLamp(LampField which, LampLook look) = 0;
    // Texts are 8-bit (Windows-1252): the degree sign is the single byte 0xB0.
    virtual void ShowValue(ValueField which, const std::string& text) = 0;
    virtual void ShowHours(HourField which, const std::string& text) = 0;

    virtual int SliderPosition() const = 0;
    virtual void MoveSlider(int position) = 0;
    virtual void SetSliderTickInterval(int interval) = 0;
    virtual void ShowLevelLabel(const std::string& text) = 0;

    // Tell the main window that the mode and beam-mode texts may have changed.
    virtual void PostStatusTexts() = 0;
};

}  // namespace korva
