#include "status/StatusReader.h"

#include <cstdio>

#include "link/Numbers.h"
#include "link/SafeMid.h"
#include "link/StatusRequest.h"
#include "status/BeamModeReply.h"

namespace korva {
namespace {

// The degree sign is byte 0xB0 in the head's code page; the widgets convert it. (Split so that
// the C does not join the hexadecimal escape.)
const char kDegreesCelsius[] =
    " \xB0"
    "C";

// Order and shape of the value list of a status report.
struct ValueSlot {
    const char* name;
    int width;  // characters taken after the two-letter name
    const char* suffix;
    ValueField field;
};

const ValueSlot kValueSlots[] = {
    {"PW", 3, " W", ValueField::Power},
    {"NT", 4, kDegreesCelsius, ValueField::NloTemperature},
    {"DT", 4, kDegreesCelsius, ValueField::DiodeTemperature},
    {"DC", 4, " A", ValueField::DiodeCurrent},
    {"HT", 4, kDegreesCelsius, ValueField::HeatSink},
};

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
    const std::string modeToken = SafeMid(text, 6, 4);
    if (SafeMid(modeToken, 0, 2) != "MD") return;

    display_.ClearModeIndicators();
    const std::string letters = SafeMid(modeToken, 2, 2);
    bool wellFormed = true;
    if (letters == "OF") {
        modeText_ = "OFF";
        running_ = false;
        display_.LightModeIndicator(ModeIndicator::Off);
    } else if (letters == "SB") {
        // The head's standby is the panel's TEST at 10 % power.
        modeText_ = "TEST 10%";
        running_ = false;
        display_.LightModeIndicator(ModeIndicator::Test);
    } else if (letters == "SL") {
        // The head's sleep is the panel's STANDBY.
        modeText_ = "READY";
        running_ = false;
        display_.LightModeIndicator(ModeIndicator::Standby);
    } else if (letters == "RN") {
        // The head does not report its level here; the slider holds the one we know.
        modeText_ = "RUN " + Percent(display_.SliderPosition());
        running_ = true;
        display_.LightModeIndicator(ModeIndicator::Run);
    } else if (letters == "TC") {
        modeText_ = "ADJUSTING";
        running_ = false;
    } else if (letters == "ER") {
        modeText_ = "Error";
        running_ = false;
    } else {
        wellFormed = false;
    }
    // Even an unknown mode refreshes the main window's lines, with the texts unchanged.
    display_.PostStatusTexts();
    if (!wellFormed) return;

    if (!ReadLampToken(SafeMid(text, 11, 4), "KY", LampField::KeySwitch)) return;
    if (!ReadLampToken(SafeMid(text, 16, 4), "IL", LampField::Interlock)) return;
    ReadValueList(SafeMid(text, 21));
}

bool CStatusReader::ReadLampToken(const std::string& token, const char* name, LampField which) {
    if (SafeMid(token, 0, 2) != name) return false;
    const std::string value = SafeMid(token, 2, 2);
    if (value == "ON") {
        display_.ShowLamp(which, LampLook::On);
    } else if (value == "OF") {
        display_.ShowLamp(which, LampLook::Off);
    } else {
        return false;
    }
    return true;
}

void CStatusReader::ReadValueList(const std::string& list) {
    long position = 0;
    for (const ValueSlot& slot : kValueSlots) {
        const long space = Find(list, " ", position);
        const std::string token =
            space < 0 ? std::string() : SafeMid(list, position, space - position);
        if (!BeginsWith(token, slot.name)) return;
        display_.ShowValue(slot.field, SafeMid(token, 2, slot.width) + slot.suffix);
        position = space + 1;
    }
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
