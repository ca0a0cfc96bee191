#pragma once
// One entry of the trends: what a status report said at a moment (the head's mode and five
// readings, any of which may be missing), or a moment at which the readings stopped or the head
// answered with an error. A missing reading is a gap, never a zero. Reports that come faster
// than the store keeps them are folded into one entry (see TrendStore), which then stands for
// all of them: its readings are the newest, their lowest and highest are kept beside it.

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

#include "status/StatusReport.h"

namespace korva {

// In the order the status page lists them, which is also the order of the record file's columns.
enum class Quantity { Power, DiodeCurrent, DiodeTemperature, HeatSink, Nlo };
constexpr int kQuantities = 5;

enum class EntryKind : std::uint8_t {
    Report,       // a status report: the mode (when known) and the readings
    StatusError,  // "?STAT ERROR": the head answered the poll without values; a gap and a mark
    ErrorAnswer,  // a "?ERROR" answer: a mark; the readings go on
    Lost,         // the head stopped answering or the panel let go of it: a gap until a report
};

struct TrendSample {
    std::int64_t time = 0;  // milliseconds since 1970-01-01 00:00 UTC
    // NaN where there is no reading. Floats: a day of samples must stay within a few megabytes,
    // and the head's readings have four significant digits.
    std::array<float, kQuantities> values{NAN, NAN, NAN, NAN, NAN};
    EntryKind kind = EntryKind::Report;
    std::int8_t mode = -1;  // a HeadMode, or -1 when the report named none of the six
    // The status reports a report entry stands for: 1 as it came, more when later reports were
    // folded into it (counted up to 255).
    std::uint8_t reports = 1;
    // An error answer was folded into this entry: it came within the time the entry stands for.
    bool marked = false;

    std::optional<float> Value(Quantity q) const {
        const float v = values[static_cast<std::size_t>(q)];
        return std::isnan(v) ? std::nullopt : std::optional<float>(v);
    }
    void SetValue(Quantity q, std::optional<float> v) {
        values[static_cast<std::size_t>(q)] = v ? *v : NAN;
    }
    std::optional<HeadMode> Mode() const {
        return mode < 0 ? std::nullopt : std::optional<HeadMode>(static_cast<HeadMode>(mode));
    }
    void SetMode(std::optional<HeadMode> m) {
        mode = m ? static_cast<std::int8_t>(*m) : std::int8_t{-1};
    }
    bool IsReport() const { return kind == EntryKind::Report; }
    // After this entry no line joins the readings before it to those after it.
    bool BreaksReadings() const {
        return kind == EntryKind::StatusError || kind == EntryKind::Lost;
    }
    bool IsMark() const {
        return marked || kind == EntryKind::StatusError || kind == EntryKind::ErrorAnswer;
    }
    bool IsFolded() const { return kind == EntryKind::Report && reports > 1; }
};
// A day of entries must stay within a few megabytes: the count and the mark live in what was
// padding.
static_assert(sizeof(TrendSample) == 32, "a trend entry grew");

// The status report's value (ValueField order) that a quantity records.
constexpr ValueField kQuantityField[kQuantities] = {
    ValueField::Power, ValueField::DiodeCurrent, ValueField::DiodeTemperature, ValueField::HeatSink,
    ValueField::NloTemperature};

}  // namespace korva
