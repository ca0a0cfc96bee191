#include "status/StatusReader.h"

#include <cstdio>

#include "link/DeviceVersion.h"
#include "link/Numbers.h"
#include "link/SafeMid.h"
#include "status/BeamModeReply.h"
#include "status/StatusReport.h"

namespace korva {
namespace {

// The degree sign is byte 0xB0 in the head's code page; the widgets convert it. (Split so that
// the C does not join the hexadecimal escape.)
const char kDegreesCelsius[] =
    " \xB0"
    "C";

// The unit each value of a status report is shown with, in ValueField order.
const char* const kValueSuffixes[kStatusValues] = {" W", kDegreesCelsius, kDegreesCelsius, " A",
                                                   kDegreesCelsius};

struct HourSlot {
    const char* letter;
    HourField field;
};

const HourSlot kHourSlots[] = {
    {"B", HourField::General},
    {"T", HourField::Standby},
    {"L", HourField::Laser},
    {"P", HourField::Power},
};

std::string Percent(long value) {
    return std::to_string(value) + "%";
}

}  // namespace

void CStatusReader::OnReply(const std::string& text) {
    if (!Contains(text, "?STAT") && !Contains(text, "?WORK") && !Contains(text, "?LEV") &&
        !Contains(text, "!MODUL") && !Contains(text, "!FIXED"))
        return;
    if (Contains(text, "ACK")) {
        ReadHoursReport(text);
        ReadStatusReport(text);
        ReadBeamMode(text);
    } else if (Contains(text, "?STAT ERROR")) {
        ShowNoData();
    }
}

void CStatusReader::ReadStatusReport(const std::string& text) {
    if (BeginsWith(text, "?STAT")) {
        ReadModeAndValues(text);
    } else if (Contains(text, "?LEV") && Contains(text, "ACK")) {
        ReadLevelReport(text);
    }
}

void CStatusReader::ReadModeAndValues(const std::string& text) {
    const StatusReportParts parts = SplitStatusReport(text);
    if (!parts.hasModeToken) return;

    display_.ClearModeIndicators();
    if (parts.mode) {
        switch (*parts.mode) {
            case HeadMode::Off:
                modeText_ = "OFF";
                display_.LightModeIndicator(ModeIndicator::Off);
                break;
            case HeadMode::Standby:
                // The head's standby is the panel's TEST at 10 % power.
                modeText_ = "TEST 10%";
                display_.LightModeIndicator(ModeIndicator::Test);
                break;
            case HeadMode::Sleep:
                // The head's sleep is the panel's STANDBY.
                modeText_ = "READY";
                display_.LightModeIndicator(ModeIndicator::Standby);
                break;
            case HeadMode::Run:
                // The head does not report its level here; the slider holds the one we know.
                modeText_ = "RUN " + Percent(display_.SliderPosition());
                display_.LightModeIndicator(ModeIndicator::Run);
                break;
            case HeadMode::Adjusting:
                modeText_ = "ADJUSTING";
                break;
            case HeadMode::Error:
                modeText_ = "Error";
                break;
        }
        running_ = *parts.mode == HeadMode::Run;
    }
    // Even an unknown mode refreshes the main window's lines, with the texts unchanged.
    display_.PostStatusTexts();

    if (!parts.keySwitchOn) return;
    display_.ShowLamp(LampField::KeySwitch, *parts.keySwitchOn ? LampLook::On : LampLook::Off);
    if (!parts.interlockOn) return;
    display_.ShowLamp(LampField::Interlock, *parts.interlockOn ? LampLook::On : LampLook::Off);
    for (int i = 0; i < parts.valueCount; ++i)
        display_.ShowValue(static_cast<ValueField>(i),
                           parts.values[static_cast<std::size_t>(i)] + kValueSuffixes[i]);
}

void CStatusReader::ReadLevelReport(const std::string& text) {
    std::string digits = SafeMid(text, 6, 3);
    if (!digits.empty() && digits.back() == ' ') digits.pop_back();
    const int level = LeadingDigitsAs<int>(digits);
    display_.MoveSlider(level);
    display_.ShowLevelLabel(Percent(level));
}

void CStatusReader::ReadBeamMode(const std::string& text) {
    if (Contains(text, "!MODUL")) {
        beamModeText_ = "MODULATED";
    } else if (Contains(text, "!FIXED")) {
        // The head drops its level when it goes to a steady beam.
        display_.MoveSlider(0);
        display_.ShowLevelLabel("0%");
        beamModeText_ = "FIXED";
    } else if (Contains(text, "?LEV")) {
        const std::string letter = BeamModeLetter(text, 5);
        if (letter == "M") {
            beamModeText_ = "MODULATED";
        } else if (letter == "F") {
            beamModeText_ = "FIXED";
        }
    }
}

void CStatusReader::ReadHoursReport(const std::string& text) {
    if (!Contains(text, "?WORK")) return;
    for (const HourSlot& slot : kHourSlots) {
        const long letter = Find(text, slot.letter);
        if (letter < 0) continue;
        const long space = Find(text, " ", letter);
        if (space < 0) continue;
        // A counter too long for its type shows the largest one rather than a wrapped value.
        const long seconds = LeadingDigitsAs<long>(SafeMid(text, letter + 1, space - letter - 1));
        display_.ShowHours(slot.field, FormatHours(seconds));
    }
}

void CStatusReader::ShowNoData() {
    display_.SetSliderTickInterval(10);
    display_.ShowLevelLabel("10%");
    display_.ShowValue(ValueField::HeatSink, std::string("0") + kDegreesCelsius);
    display_.ShowValue(ValueField::DiodeCurrent, "0 A");
    display_.ShowValue(ValueField::DiodeTemperature, std::string("0") + kDegreesCelsius);
    display_.ShowValue(ValueField::NloTemperature, std::string("0") + kDegreesCelsius);
    display_.ShowValue(ValueField::Power, "0 W");
    display_.ShowLamp(LampField::KeySwitch, LampLook::NoData);
    display_.ShowLamp(LampField::Interlock, LampLook::NoData);
}

std::string FormatHours(long seconds) {
    // Counters run for years; long keeps the hours right where an int would wrap.
    return std::to_string(seconds / 3600) + "h:" + std::to_string((seconds % 3600) / 60) + "min";
}

bool HeadTakesLevelCommand(const std::string& laserVersion) {
    return static_cast<float>(VersionNumber(laserVersion)) > 4.1f;
}

std::string LevelSliderCommand(int position, bool running, const std::string& laserVersion) {
    if (HeadTakesLevelCommand(laserVersion)) return "!LEV " + std::to_string(position);
    if (running) return "!RUN " + std::to_string(position);
    return {};
}

}  // namespace korva
