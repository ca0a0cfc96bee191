/*
 * Implements the fake display's constructor and its two out-of-line members. The constructor seeds
 * the lit, values and hours maps with markers (every mode indicator lit, every value and hour
 * field "old"), so a test can tell a field a reader wrote from one it never touched.
 * ClearModeIndicators and LightModeIndicator then change only the lit map, and LitIndicators turns
 * that map into a comma-separated list of names.
 */
#include "tests/status/FakeStatusDisplay.h"

namespace korva::testing {

FakeStatusDisplay::FakeStatusDisplay() {
    // Marked as lit so that a test can tell "cleared" from "never touched".
    for (auto which :
         {ModeIndicator::Off, ModeIndicator::Standby, ModeIndicator::Test, ModeIndicator::Run})
        lit[which] = true;
    for (auto which : {ValueField::Power, ValueField::NloTemperature, ValueField::DiodeTemperature,
                       ValueField::DiodeCurrent, ValueField::HeatSink})
        values[which] = "old";
    for (auto which : {HourField::General, HourField::Standby, HourField::Laser, HourField::Power})
        hours[which] = "old";
}

void FakeStatusDisplay::ClearModeIndicators() {
    // Entries are set false rather than erased, so all four keys stay in the map and each one
    // still shows whether it was cleared.
    for (auto& entry : lit) entry.second = false;
}

std::string FakeStatusDisplay::LitIndicators() const {
    static const std::map<ModeIndicator, const char*> names = {{ModeIndicator::Off, "OFF"},
                                                               {ModeIndicator::Standby, "STANDBY"},
                                                               {ModeIndicator::Test, "TEST"},
                                                               {ModeIndicator::Run, "RUN"}};
    std::string result;
    // Names come out in the map's key order, the order of ModeIndicator's values, not the order
    // they were lit.
    for (const auto& entry : lit) {
        if (!entry.second) continue;
        if (!result.empty()) result += ",";
        result += names.at(entry.first);
    }
    return result;
}

}  // namespace korva::testing
