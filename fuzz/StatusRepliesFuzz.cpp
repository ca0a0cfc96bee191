// Feeds arbitrary lines from the head to the status page's requests as the link would (status,
// level and version request), and every line that a request takes on to the readers the pages
// use: status, hours and level reports, the beam-mode answers, the version answer with the texts
// and checks made from it, and the checked number readers all of them rely on; and each status
// reply to the trends, whose record row must read back as the sample it was written from.
// Checks that what the readers produce stays within what the panel can show.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "link/DeviceVersion.h"
#include "link/Numbers.h"
#include "session/StatusLines.h"
#include "session/VersionRequest.h"
#include "status/BeamModeReply.h"
#include "status/LevelRequest.h"
#include "status/StatusReader.h"
#include "status/StatusRequest.h"
#include "trends/StatusSample.h"
#include "trends/TrendCsv.h"

namespace {

using korva::fuzz::Check;

// The head's version as its session keeps it: written by the version request, read by the status
// request for its level command word. Back to what a head is taken to be before every input.
korva::DeviceVersion device;

// The status page seen by the reader, checking each value it is given.
class CheckingDisplay : public korva::StatusDisplay {
public:
    void ClearModeIndicators() override {}
    void LightModeIndicator(korva::ModeIndicator) override {}
    void ShowLamp(korva::LampField, korva::LampLook) override {}
    void ShowValue(korva::ValueField, const std::string& text) override {
        // At most four characters of the value and a suffix of at most three.
        Check(text.size() <= 7);
    }
    void ShowHours(korva::HourField, const std::string& text) override {
        // "<hours>h:<minutes>min" with minutes 0..59 and hours never negative.
        const std::size_t h = text.find("h:");
        Check(h != std::string::npos && h > 0 && text[0] != '-');
        Check(text.size() >= h + 5 && text.compare(text.size() - 3, 3, "min") == 0);
        const long minutes = std::stol(text.substr(h + 2, text.size() - h - 5));
        Check(minutes >= 0 && minutes < 60);
    }
    int SliderPosition() const override { return slider_; }
    void MoveSlider(int position) override {
        // The level is read from at most three digits.
        Check(position >= 0 && position <= 999);
        slider_ = position;
    }
    void SetSliderTickInterval(int) override {}
    void ShowLevelLabel(const std::string& text) override {
        Check(!text.empty() && text.size() <= 4 && text.back() == '%');
    }
    void PostStatusTexts() override {}

private:
    int slider_ = 0;
};

bool IsModeText(const std::string& text) {
    return text.empty() || text == "OFF" || text == "TEST 10%" || text == "READY" ||
           text == "ADJUSTING" || text == "Error" || text.compare(0, 4, "RUN ") == 0;
}

bool IsBeamModeText(const std::string& text) {
    return text.empty() || text == "MODULATED" || text == "FIXED";
}

// The number readers on the text from `start`: the clamped readers agree with the raw digit run
// and with each other, and a value that fits reads back as its own digits.
void CheckNumbers(const std::string& text, long start) {
    const korva::DigitRun run = korva::ReadLeadingDigits(text, start);
    const std::size_t from = start < 0 ? 0 : static_cast<std::size_t>(start);
    std::size_t digits = 0;
    while (from + digits < text.size() && text[from + digits] >= '0' && text[from + digits] <= '9')
        ++digits;
    Check(run.digits == digits);
    // A reading is all digits with at most a sign and a point, and a number.
    if (const auto reading = korva::ReadDecimalReading(text)) {
        Check(std::isfinite(*reading) && !text.empty());
        Check(text.find_first_not_of("-.0123456789") == std::string::npos);
    }
    if (!run.overflow && digits > 0) {
        std::size_t first = from;
        while (first + 1 < from + digits && text[first] == '0') ++first;
        Check(std::to_string(run.value) == text.substr(first, from + digits - first));
    }
    bool intOverflow = false;
    const int asInt = korva::LeadingDigitsAs<int>(text, start, &intOverflow);
    const std::uint64_t intMax = std::numeric_limits<int>::max();
    Check(asInt >= 0);
    Check(intOverflow == (run.overflow || run.value > intMax));
    Check(static_cast<std::uint64_t>(asInt) == (intOverflow ? intMax : run.value));
    Check(korva::LeadingDigitsAs<long>(text, start) >= 0);

    const std::string tail = from < text.size() ? text.substr(from) : std::string();
    bool narrowOverflow = false;
    bool wideOverflow = false;
    const int narrow = korva::SignedDecimalAs<int>(tail, &narrowOverflow);
    const long long wide = korva::SignedDecimalAs<long long>(tail, &wideOverflow);
    if (!wideOverflow) {
        const long long clamped =
            wide > std::numeric_limits<int>::max()   ? std::numeric_limits<int>::max()
            : wide < std::numeric_limits<int>::min() ? std::numeric_limits<int>::min()
                                                     : wide;
        Check(narrow == clamped);
        Check(narrowOverflow == (clamped != wide));
    }
}

// A status reply as the trends store it, and its record row read back: the same sample.
void CheckTrendSample(const std::string& line) {
    const auto sample = korva::SampleFromStatusReply(line, 1714738927123);
    if (!sample || !sample->IsReport()) return;
    const std::string row = korva::TrendCsvRow(*sample, 3600);
    Check(!row.empty() && row.back() == '\n');
    const auto back = korva::ParseTrendCsvRow(row.substr(0, row.size() - 1));
    Check(back.has_value());
    Check(back->time == sample->time && back->mode == sample->mode);
    for (int q = 0; q < korva::kQuantities; ++q) {
        const auto a = sample->Value(static_cast<korva::Quantity>(q));
        const auto b = back->Value(static_cast<korva::Quantity>(q));
        Check(a.has_value() == b.has_value() && (!a || *a == *b));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    device = korva::DeviceVersion{};
    korva::CStatusRequest status;
    korva::CLevelRequest level;
    korva::CVersionRequest version(device);
    for (korva::CRequest* request :
         std::initializer_list<korva::CRequest*>{&status, &level, &version})
        request->SetDeviceVersion(&device);
    korva::fuzz::LineRecorder statusLines(status);
    korva::fuzz::LineRecorder levelLines(level);
    korva::fuzz::LineRecorder versionLines(version);
    level.SetCommand("?LEV");

    CheckingDisplay display;
    korva::CStatusReader reader(display);

    for (const std::string& line : korva::fuzz::Lines(data, size)) {
        CheckNumbers(line, 0);
        CheckNumbers(line, static_cast<long>(line.size() / 2));
        CheckNumbers(line, -1);

        status.OnReply(line);
        if (const std::vector<std::string> taken = statusLines.Take(); !taken.empty()) {
            Check(taken.back() == line);
            reader.OnReply(line);
            Check(IsModeText(reader.GetModeText()));
            CheckTrendSample(line);
            Check(IsBeamModeText(reader.GetBeamModeText()));
            korva::LaserStatusLook(reader.GetModeText());
            korva::BeamModeLook(reader.GetBeamModeText());
        }

        level.OnReply(line);
        if (const std::vector<std::string> taken = levelLines.Take(); !taken.empty()) {
            const std::string reply = taken.back();
            const korva::BeamModeAnswer answer = korva::ReadBeamModeAnswer(reply);
            if (answer == korva::BeamModeAnswer::Modulated ||
                answer == korva::BeamModeAnswer::Fixed) {
                const std::string letter =
                    korva::BeamModeLetter(reply, static_cast<long>(reply.find("?LEV")) + 5);
                Check(letter == (answer == korva::BeamModeAnswer::Modulated ? "M" : "F"));
            }
            // The request takes answers only while a beam-mode command waits: issue one again.
            level.SetCommand("?LEV");
        }

        version.OnReply(line);
        Check(version.RetriesLeft() >= 0 &&
              version.RetriesLeft() <= korva::CVersionRequest::kRetries);
        if (!versionLines.Take().empty()) {
            Check(!device.laserVersion.empty());
            Check(device.laserVersion.find(' ') == std::string::npos);
            Check(device.hardwareCode.size() <= 3);
            Check(device.hardwareRevision.find(' ') == std::string::npos);
            korva::LeadingDigitsAs<long>(device.hardwareCode);
            const std::string shown =
                korva::VersionLine(device.laserVersion, device.hardwareRevision);
            Check(shown.size() <= device.laserVersion.size() + device.hardwareRevision.size() + 22);
            // Both readings of the version must stay total whatever the head called itself.
            korva::VersionNumber(device.laserVersion);
            korva::HeadTakesLevelCommand(device.laserVersion);
        }
    }
    return 0;
}
