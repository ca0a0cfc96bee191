/*
 * Turns quantities, modes and trend entries into the labels, colours and sentences the trends
 * window shows. The name and unit tables are indexed directly by the enum's value, so their order
 * must follow Quantity and HeadMode. DescribeQuantity reads a TrendReduction. The two
 * CursorReadout overloads share Readout, and the store overload gives it each quantity's range
 * when the entry is folded.
 */
#include "trends/TrendTexts.h"

#include "trends/TrendCsv.h"
#include "trends/TrendTime.h"
#include "widgets/ColorRefs.h"

namespace korva {

namespace {
const char kDegreesCelsius[] =
    "\xB0"
    "C";
}  // namespace

const char* QuantityName(Quantity q) {
    static const char* const kNames[kQuantities] = {"Power", "Current Diode", "Temp. Diode",
                                                    "Heat Sink", "NLO"};
    // q must be one of the kQuantities values; the table is indexed without a check.
    return kNames[static_cast<int>(q)];
}

const char* QuantityUnit(Quantity q) {
    static const char* const kUnits[kQuantities] = {"W", "A", kDegreesCelsius, kDegreesCelsius,
                                                    kDegreesCelsius};
    return kUnits[static_cast<int>(q)];
}

const char* ModeName(HeadMode mode) {
    static const char* const kNames[kHeadModes] = {"OFF", "TEST",      "STANDBY",
                                                   "RUN", "ADJUSTING", "Error"};
    return kNames[static_cast<int>(mode)];
}

std::uint32_t ModeBandColorRef(HeadMode mode) {
    struct Band {
        std::uint32_t color;
        std::uint32_t strength;  // of 255
    };
    // The greens step by about 12 in lightness (CIE L*) and gain saturation as they darken, so
    // that neighbouring bands differ at a glance; RUN stays light enough for the dark readings.
    static const Band kBands[kHeadModes] = {
        {0x808080, 70},                 // OFF: the unlit lamp's grey
        {colorref::kGreen, 140},        // the head's standby, the panel's TEST
        {colorref::kGreen, 60},         // the head's sleep, the panel's STANDBY
        {colorref::kGreen, 230},        // RUN
        {colorref::kOliveYellow, 150},  // ADJUSTING
        {colorref::kOrange, 150},       // Error
    };
    const Band& band = kBands[static_cast<int>(mode)];
    // Each of the three low bytes is moved toward 255 by the band's strength, as 255 - (255 - c) *
    // s / 255. Strength 0 gives white and 255 gives the colour itself; a channel of 0 at strength
    // 140 becomes 255 - 255 * 140 / 255 = 115. The top byte stays 0, as a 0x00BBGGRR value needs.
    std::uint32_t tint = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const std::uint32_t c = (band.color >> shift) & 0xFF;
        tint |= (255 - (255 - c) * band.strength / 255) << shift;
    }
    return tint;
}

std::string DescribeQuantity(Quantity q, const TrendReduction& reduction, TrendSpan span) {
    std::string text = QuantityName(q);
    const std::string last = std::string(" in the last ") + SpanName(span);
    const auto low = reduction.Minimum(q);
    const auto high = reduction.Maximum(q);
    // The newest reading and the span's extremes are looked up separately. A span can have
    // extremes while its newest report has none, which gives "no reading" followed by the min and
    // max.
    if (const auto latest = reduction.Latest(q))
        text += ' ' + FormatReading(q, *latest) + ' ' + QuantityUnit(q);
    else
        text += " no reading";
    // The minimum and maximum are written without the unit, which the latest reading already gave.
    if (!low || !high) return text + last;
    return text + ", min " + FormatReading(q, *low) + ", max " + FormatReading(q, *high) + last;
}

namespace {

// `ranges` is null for an entry that stands for one report.
std::string Readout(const TrendSample& entry, int utcOffsetSeconds, const ReadingRange* ranges) {
    std::string text = FormatClockTime(entry.time, utcOffsetSeconds, true);
    // Entries other than reports carry no readings, so their text ends with the moment and what
    // happened.
    switch (entry.kind) {
        case EntryKind::StatusError:
            return text + ": the head answered the status poll with an error";
        case EntryKind::ErrorAnswer:
            return text + ": error answer from the head";
        case EntryKind::Lost:
            return text + ": no status from here on (the head did not answer or was let go)";
        case EntryKind::Report:
            break;
    }
    const auto mode = entry.Mode();
    text += mode ? std::string(" ") + ModeName(*mode) : std::string(" unknown mode");
    // Only a folded entry is given ranges, so only it says how many reports it stands for. The
    // count stops at 255, hence "or more".
    if (ranges != nullptr)
        text += ", " + std::to_string(entry.reports) + (entry.reports == 255 ? " or more" : "") +
                " reports";
    for (int i = 0; i < kQuantities; ++i) {
        const auto q = static_cast<Quantity>(i);
        text += i == 0 ? ": " : ", ";
        text += QuantityName(q);
        const auto value = entry.Value(q);
        if (!value) {
            text += " no reading";
            continue;
        }
        text += ' ' + FormatReading(q, *value) + ' ' + QuantityUnit(q);
        const ReadingRange* range = ranges != nullptr ? &ranges[i] : nullptr;
        // An equal low and high means every folded report read the same, so a range would only
        // repeat the value.
        if (range != nullptr && range->low != range->high)
            text +=
                " (" + FormatReading(q, range->low) + " to " + FormatReading(q, range->high) + ")";
    }
    if (entry.marked) text += "; error answer from the head";
    return text;
}

}  // namespace

std::string CursorReadout(const TrendSample& entry, int utcOffsetSeconds) {
    return Readout(entry, utcOffsetSeconds, nullptr);
}

std::string CursorReadout(const TrendStore& store, std::size_t index, int utcOffsetSeconds) {
    const TrendSample& entry = store[index];
    // An entry that was not folded stands for one report, so it is read without ranges and without
    // a report count.
    if (!entry.IsFolded()) return Readout(entry, utcOffsetSeconds, nullptr);
    ReadingRange ranges[kQuantities];
    for (int q = 0; q < kQuantities; ++q) ranges[q] = store.Range(index, static_cast<Quantity>(q));
    return Readout(entry, utcOffsetSeconds, ranges);
}

}  // namespace korva
