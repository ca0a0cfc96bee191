// Feeds arbitrary lines from the head to the three geometry requests ("?GAIN", "?BL", "?WD") as
// the link would, and every answer a request hands on to what its page makes of it: the values
// read from the answer, converted to percent, held by the page's arrows (-100..100) and placed
// into the window editor's geometry as the page places them. Checks that no more values are
// read than the answer has places for, that a device value the head can hold gives a percent in
// range that converts back to itself, and that values in range keep the window inside its field.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "geometry/GeometryUnits.h"
#include "geometry/WindowReply.h"
#include "geometry/WindowRequests.h"
#include "widgets/DragEditRules.h"
#include "widgets/WindowGeometry.h"

namespace {

using korva::fuzz::Check;

// The pages' editors: 232 pixels square with a margin of 6.
constexpr int kEditorSide = 232;
constexpr int kEditorMargin = 6;

void CheckInsideField(const korva::WindowGeometry& editor) {
    const korva::PixelRect& w = editor.Window();
    const korva::PixelRect& f = editor.Field();
    Check(w.left >= f.left && w.left <= f.right && w.right >= f.left && w.right <= f.right);
    Check(w.top >= f.top && w.top <= f.bottom && w.bottom >= f.top && w.bottom <= f.bottom);
}

// A Beam Stop or Scanfail answer: left, right, lower, upper.
void ReadWindowAnswer(const std::string& reply, const std::string& word, int (*toPercent)(int),
                      int (*toDevice)(int), bool keepOrder) {
    const std::vector<int> values = korva::geometry::ReadWindowReply(reply, word);
    Check(values.size() <= 4);
    // The page's fields in the editor's order: left, upper, right, lower.
    korva::EdgeValues fields{-100, 100, 100, -100};
    korva::EdgeValues raw = fields;
    const int order[4] = {0, 2, 3, 1};
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int percent = toPercent(values[i]);
        if (values[i] >= 0 && values[i] <= 255) {
            Check(percent >= -100 && percent <= 100);
            Check(toPercent(toDevice(percent)) == percent);
        }
        raw[order[i]] = percent;
        fields[order[i]] = korva::dragedit::ClampTo(percent, -100, 100);
    }
    korva::WindowGeometry editor;
    editor.SetValueRange(-100, 100, 100, -100);
    editor.Configure(kEditorSide, kEditorSide, kEditorMargin, keepOrder, false);
    editor.SetValues(fields);
    CheckInsideField(editor);
    // Values beyond the field, as an unchecked caller could give them, must not break it.
    editor.SetValues(raw);
}

void ReadGainAnswer(const std::string& reply) {
    const std::vector<int> values = korva::geometry::ReadGainReply(reply);
    Check(values.size() <= 2);
    int gain[2] = {100, 100};
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int percent = korva::geometry::GainToPercent(values[i]);
        if (values[i] >= 0 && values[i] <= 255) Check(percent >= 0 && percent <= 100);
        gain[i] = korva::dragedit::ClampTo(percent, -100, 100);
        // What the page sends back for it: a number the head can read again.
        for (int width : {2, 3}) {
            const std::string text = korva::geometry::GainDeviceText(percent, width);
            Check(!text.empty() && text.size() < 64);
        }
    }
    korva::WindowGeometry editor;
    editor.SetValueRange(-100, -100, 100, 100);
    editor.Configure(kEditorSide, kEditorSide, kEditorMargin, false, true);
    editor.SetValues({-gain[0], -gain[1], gain[0], gain[1]});
    CheckInsideField(editor);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korva::CGainRequest gain;
    korva::CBeamStopRequest beamStop;
    korva::CScanfailRequest scanfail;
    korva::fuzz::LineRecorder gainLines(gain);
    korva::fuzz::LineRecorder beamStopLines(beamStop);
    korva::fuzz::LineRecorder scanfailLines(scanfail);

    for (const std::string& line : korva::fuzz::Lines(data, size)) {
        gain.OnReply(line);
        if (const std::vector<std::string> taken = gainLines.Take(); !taken.empty())
            ReadGainAnswer(taken.back());
        beamStop.OnReply(line);
        if (const std::vector<std::string> taken = beamStopLines.Take(); !taken.empty())
            ReadWindowAnswer(taken.back(), "?BL", korva::geometry::BeamStopToPercent,
                             korva::geometry::BeamStopToDevice, true);
        scanfail.OnReply(line);
        if (const std::vector<std::string> taken = scanfailLines.Take(); !taken.empty())
            ReadWindowAnswer(taken.back(), "?WD", korva::geometry::ScanfailToPercent,
                             korva::geometry::ScanfailToDevice, false);
    }
    return 0;
}
