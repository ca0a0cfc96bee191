/*
 * Turns a head's name, link, status and state into the plain texts and colour choices of its
 * overview tile, without drawing anything. It also builds the one-sentence screen-reader text, and
 * orders heads so that those with faults come first.
 */
#include "fleet/HeadTileLook.h"

#include <algorithm>

#include "head/Head.h"

namespace korva {

namespace {

// With no lamp reported the tile shows none; each reported indicator maps to the lamp of the same
// name.
TileLamp LampOf(const HeadStatus& status) {
    if (!status.Lamp()) return TileLamp::None;
    switch (*status.Lamp()) {
        case ModeIndicator::Off:
            return TileLamp::Off;
        case ModeIndicator::Standby:
            return TileLamp::Standby;
        case ModeIndicator::Test:
            return TileLamp::Test;
        case ModeIndicator::Run:
            return TileLamp::Run;
    }
    return TileLamp::None;
}

// For a screen reader "60%" reads better as "60 %".
std::string Spoken(std::string text) {
    // The search resumes two characters on, which is past the '%' whether or not a space was
    // inserted before it: "RUN 60%" becomes "RUN 60 %".
    for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 2)) {
        if (at > 0 && text[at - 1] != ' ') text.insert(at, " ");
    }
    return text;
}

}  // namespace

HeadTileLook LookOf(const Head& head, std::vector<std::string> alarms) {
    HeadTileLook look;
    look.alarms = std::move(alarms);
    const HeadStatus& status = head.Status();
    look.name = head.Name();
    look.link = head.Spec();
    look.mode = status.ModeText().empty() ? "- - -" : status.ModeText();
    look.lamp = LampOf(status);
    static constexpr struct {
        const char* label;
        ValueField field;
    } kReadings[] = {{"Power", ValueField::Power},
                     {"Diode current", ValueField::DiodeCurrent},
                     {"Diode", ValueField::DiodeTemperature},
                     {"Heat Sink", ValueField::HeatSink},
                     {"NLO", ValueField::NloTemperature}};
    // Readings the head has not reported (empty values) are left out, so the list may be empty.
    for (const auto& reading : kReadings) {
        const std::string& value = status.Value(reading.field);
        if (!value.empty()) look.readings.push_back(std::string(reading.label) + " " + value);
    }
    look.faults = status.Faults();
    look.stateLine = head.StateLine();
    const bool online = head.State().online;
    // Faults win over being offline, and offline wins over a warning, so a faulty head that has
    // gone offline still shows the fault colour.
    if (!look.faults.empty())
        look.state = TileState::Fault;
    else if (!online)
        look.state = TileState::Offline;
    else if (status.Warning())
        look.state = TileState::Warning;
    else
        look.state = TileState::Online;

    std::string spoken = look.name + ": ";
    // The mode is spoken only while online; the state line is always spoken, so the sentence is
    // never just the name.
    if (online && !status.ModeText().empty()) spoken += Spoken(status.ModeText()) + ", ";
    spoken += look.stateLine;
    for (const std::string& reading : look.readings) spoken += ", " + reading;
    if (!look.faults.empty()) {
        spoken += "; faults: ";
        for (std::size_t i = 0; i < look.faults.size(); ++i)
            spoken += (i ? ", " : "") + look.faults[i];
    }
    if (!look.alarms.empty()) {
        spoken += look.alarms.size() == 1 ? "; alarm: " : "; alarms: ";
        for (std::size_t i = 0; i < look.alarms.size(); ++i)
            spoken += (i ? ", " : "") + look.alarms[i];
    }
    look.accessibleName = spoken;
    return look;
}

std::vector<const Head*> TileOrder(const std::vector<const Head*>& heads, bool faultsOnly) {
    std::vector<const Head*> order;
    for (const Head* head : heads)
        if (!faultsOnly || head->Status().HasFaults()) order.push_back(head);
    // The stable partition keeps the given order inside each group: heads A, B (fault), C, D
    // (fault) become B, D, A, C.
    std::stable_partition(order.begin(), order.end(),
                          [](const Head* head) { return head->Status().HasFaults(); });
    return order;
}

}  // namespace korva
