// The status, hours and level readers, driven through the page's reply dispatch, against a
// display that remembers what was written.
#include <gtest/gtest.h>

#include <ostream>

#include "status/StatusReader.h"
#include "tests/status/FakeStatusDisplay.h"

namespace korva {
namespace {

using testing::FakeStatusDisplay;

// The literal is split in two because "\xB0C" would be read as one hex escape that swallows the C;
// the unit text is a space, the byte 0xB0 and "C".
const std::string kDegrees =
    " \xB0"
    "C";

// Each test gets a fresh fake display and a reader bound to it. The display is declared first
// because members are built in declaration order, and the reader is constructed with it.
class StatusReaderTest : public ::testing::Test {
protected:
    FakeStatusDisplay display;
    CStatusReader reader{display};
};

// A full report lights RUN, with the slider's 60 in the mode text, and makes exactly one post.
// KYON and ILOF set the two lamps, and each value gets its unit: W, the degree text or A.
TEST_F(StatusReaderTest, FullRunReportFillsEveryField) {
    display.slider = 60;
    reader.OnReply("?STAT MDRN KYON ILOF PW100 NT25.0 DT24.5 DC01.8 HT31.2 ACK");

    EXPECT_EQ(reader.GetModeText(), "RUN 60%");
    EXPECT_EQ(display.LitIndicators(), "RUN");
    EXPECT_TRUE(reader.IsRunning());
    EXPECT_EQ(display.posts, 1);
    EXPECT_EQ(display.lamps.at(LampField::KeySwitch), LampLook::On);
    EXPECT_EQ(display.lamps.at(LampField::Interlock), LampLook::Off);
    EXPECT_EQ(display.values.at(ValueField::Power), "100 W");
    EXPECT_EQ(display.values.at(ValueField::NloTemperature), "25.0" + kDegrees);
    EXPECT_EQ(display.values.at(ValueField::DiodeTemperature), "24.5" + kDegrees);
    EXPECT_EQ(display.values.at(ValueField::DiodeCurrent), "01.8 A");
    EXPECT_EQ(display.values.at(ValueField::HeatSink), "31.2" + kDegrees);
    // A status report says nothing about the level or the hours.
    EXPECT_EQ(display.slider, 60);
    EXPECT_EQ(display.levelLabel, "old");
    EXPECT_EQ(display.hours.at(HourField::General), "old");
}

// One head mode per case: the two letters after MD, the expected mode text, the comma-joined lit
// indicators and whether the reader counts as running.
struct ModeCase {
    const char* letters;
    const char* modeText;
    const char* lit;
    bool running;
    // PrintTo names the case in gtest output, e.g. "MDSB".
    friend void PrintTo(const ModeCase& c, std::ostream* os) { *os << "MD" << c.letters; }
};

class ModeLettersTest : public StatusReaderTest, public ::testing::WithParamInterface<ModeCase> {};

// The slider is set to 35 so a RUN case shows "RUN 35%". The SB case shows "TEST 10%" whatever the
// slider holds.
TEST_P(ModeLettersTest, MapsHeadModeToPanelMode) {
    const ModeCase& mode = GetParam();
    display.slider = 35;
    // Start from "running" so that clearing it shows.
    reader.SetRunning(true);
    reader.OnReply(std::string("?STAT MD") + mode.letters + " KYON ILON PW100 ACK");
    EXPECT_EQ(reader.GetModeText(), mode.modeText);
    EXPECT_EQ(display.LitIndicators(), mode.lit);
    EXPECT_EQ(reader.IsRunning(), mode.running);
    EXPECT_EQ(display.posts, 1);
    EXPECT_EQ(display.values.at(ValueField::Power), "100 W");
}

// TC and ER light no indicator, and only RN leaves the reader running.
INSTANTIATE_TEST_SUITE_P(AllModes, ModeLettersTest,
                         ::testing::Values(ModeCase{"OF", "OFF", "OFF", false},
                                           ModeCase{"SB", "TEST 10%", "TEST", false},
                                           ModeCase{"SL", "READY", "STANDBY", false},
                                           ModeCase{"RN", "RUN 35%", "RUN", true},
                                           ModeCase{"TC", "ADJUSTING", "", false},
                                           ModeCase{"ER", "Error", "", false}));

// Values are read in a fixed order, each by its own prefix. A DT where NT is due ends the list
// after PW, so even the real DT24.5 later in the line is never shown.
TEST_F(StatusReaderTest, ValueListStopsAtMisnamedToken) {
    reader.OnReply("?STAT MDOF KYON ILON PW100 DT25.0 DT24.5 DC01.8 HT31.2 ACK");
    EXPECT_EQ(display.values.at(ValueField::Power), "100 W");
    for (auto field : {ValueField::NloTemperature, ValueField::DiodeTemperature,
                       ValueField::DiodeCurrent, ValueField::HeatSink})
        EXPECT_EQ(display.values.at(field), "old");
}

// ReadStatusReport is called directly, so the line needs no trailing ACK. PW1 shows a value need
// not have three digits.
TEST_F(StatusReaderTest, LastValueNeedsItsClosingSpace) {
    // A line cut short after the heat sink: no space, no token, the field keeps its text.
    reader.ReadStatusReport("?STAT MDOF KYON ILON PW1 NT25.0 DT24.5 DC01.8 HT31.2");
    EXPECT_EQ(display.values.at(ValueField::Power), "1 W");
    EXPECT_EQ(display.values.at(ValueField::DiodeCurrent), "01.8 A");
    EXPECT_EQ(display.values.at(ValueField::HeatSink), "old");
}

// The fake is replaced after the first report, so only what the second report writes shows.
// Unknown mode letters clear every indicator and still post once. The reader keeps its earlier
// "READY" and its running flag, and writes neither lamps nor values.
TEST_F(StatusReaderTest, UnknownModeLettersClearIndicatorsButKeepTexts) {
    reader.OnReply("?STAT MDSL KYON ILON PW100 ACK");
    reader.SetRunning(true);
    display = FakeStatusDisplay();  // every indicator marked lit, every field "old"

    reader.OnReply("?STAT MDXX KYOF ILOF PW200 NT25.0 ACK");
    EXPECT_EQ(display.LitIndicators(), "");
    EXPECT_EQ(reader.GetModeText(), "READY");
    EXPECT_TRUE(reader.IsRunning());
    EXPECT_EQ(display.posts, 1);
    EXPECT_TRUE(display.lamps.empty());
    EXPECT_EQ(display.values.at(ValueField::Power), "old");
}

// Without an MD token, nothing is posted, lit or written. The mode text keeps the reader's initial
// empty value.
TEST_F(StatusReaderTest, ReportWithoutModeTokenShowsNothing) {
    reader.OnReply("?STAT XDRN KYON ILON PW100 ACK");
    EXPECT_EQ(display.LitIndicators(), "OFF,STANDBY,TEST,RUN");  // untouched
    EXPECT_EQ(display.posts, 0);
    EXPECT_TRUE(display.lamps.empty());
    EXPECT_EQ(reader.GetModeText(), "");
}

// The display is reset on each pass. For all three malformed forms, the key switch lamp is set,
// the interlock lamp is not written and PW is never reached.
TEST_F(StatusReaderTest, MalformedInterlockStopsAfterKeySwitch) {
    for (const char* interlock : {"IXON", "ILNO", "IL"}) {
        SCOPED_TRACE(interlock);
        display = FakeStatusDisplay();
        reader.OnReply(std::string("?STAT MDOF KYOF ") + interlock + " PW100 ACK");
        EXPECT_EQ(display.lamps.at(LampField::KeySwitch), LampLook::Off);
        EXPECT_EQ(display.lamps.count(LampField::Interlock), 0u);
        EXPECT_EQ(display.values.at(ValueField::Power), "old");
    }
}

// The line ends in a space instead of ACK, so OnReply drops it: no post, no mode text, no values
// and no tick interval.
TEST_F(StatusReaderTest, ReportWithoutAcknowledgeChangesNothing) {
    reader.OnReply("?STAT MDRN KYON ILOF PW100 NT25.0 DT24.5 DC01.8 HT31.2 ");
    EXPECT_EQ(display.posts, 0);
    EXPECT_EQ(reader.GetModeText(), "");
    EXPECT_EQ(display.values.at(ValueField::Power), "old");
    EXPECT_EQ(display.tickInterval, 0);
}

// The posts count is zeroed after the first report so that only what the error reply posts is
// counted. The label becomes "10%" even though the slider holds 40, so the label is not taken from
// the slider here.
TEST_F(StatusReaderTest, StatusErrorShowsNoData) {
    reader.OnReply("?STAT MDSL KYON ILON PW100 ACK");
    display.slider = 40;
    display.hours[HourField::Laser] = "3h:0min";
    display.posts = 0;

    reader.OnReply("?STAT ERROR");
    EXPECT_EQ(display.levelLabel, "10%");
    EXPECT_EQ(display.tickInterval, 10);
    EXPECT_EQ(display.values.at(ValueField::Power), "0 W");
    EXPECT_EQ(display.values.at(ValueField::DiodeCurrent), "0 A");
    EXPECT_EQ(display.values.at(ValueField::NloTemperature), "0" + kDegrees);
    EXPECT_EQ(display.values.at(ValueField::DiodeTemperature), "0" + kDegrees);
    EXPECT_EQ(display.values.at(ValueField::HeatSink), "0" + kDegrees);
    EXPECT_EQ(display.lamps.at(LampField::KeySwitch), LampLook::NoData);
    EXPECT_EQ(display.lamps.at(LampField::Interlock), LampLook::NoData);
    // What no-data leaves alone.
    EXPECT_EQ(reader.GetModeText(), "READY");
    EXPECT_EQ(display.LitIndicators(), "STANDBY");
    EXPECT_EQ(display.slider, 40);
    EXPECT_EQ(display.hours.at(HourField::Laser), "3h:0min");
    EXPECT_EQ(display.posts, 0);
}

// Counters are in seconds and truncated to whole minutes. B3600 gives 1h:0min, T59 gives 0h:0min,
// and L7199 (1 h 59 min 59 s) gives 1h:59min. An hours report makes no post.
TEST_F(StatusReaderTest, HoursReportShowsEachCounter) {
    reader.OnReply("?WORK B3600 T59 L7199 P0 ACK");
    EXPECT_EQ(display.hours.at(HourField::General), "1h:0min");
    EXPECT_EQ(display.hours.at(HourField::Standby), "0h:0min");
    EXPECT_EQ(display.hours.at(HourField::Laser), "1h:59min");
    EXPECT_EQ(display.hours.at(HourField::Power), "0h:0min");
    EXPECT_EQ(display.posts, 0);
}

// B754 is 12 min 34 s and shows 0h:12min; T7200 shows 2h:0min. With no L counter and no space
// after P99, both the laser and power fields keep "old".
TEST_F(StatusReaderTest, HoursCounterWithoutLetterOrClosingSpaceKeepsItsField) {
    reader.ReadHoursReport("?WORK B754 T7200 P99");
    EXPECT_EQ(display.hours.at(HourField::General), "0h:12min");
    EXPECT_EQ(display.hours.at(HourField::Standby), "2h:0min");
    EXPECT_EQ(display.hours.at(HourField::Laser), "old");
    EXPECT_EQ(display.hours.at(HourField::Power), "old");
}

// 3599 s is one second short of an hour. 9000000000 / 3600 = 2500000 hours.
TEST(FormatHoursTest, TruncatesAndDoesNotWrapLongCounters) {
    EXPECT_EQ(FormatHours(0), "0h:0min");
    EXPECT_EQ(FormatHours(3599), "0h:59min");
    // Beyond what a 32-bit hour count holds in seconds.
    EXPECT_EQ(FormatHours(9000000000L), "2500000h:0min");
}

// One level reply per case, with the expected slider, label and beam mode text. An expected slider
// of 77 or a label of "old" means the reply was not read.
struct LevelCase {
    const char* reply;
    int slider;
    const char* label;
    const char* beamMode;
    friend void PrintTo(const LevelCase& c, std::ostream* os) { *os << "\"" << c.reply << "\""; }
};

class LevelReportTest : public StatusReaderTest, public ::testing::WithParamInterface<LevelCase> {};

// The slider is preset to 77 so an untouched slider can be told apart from a level of 0.
TEST_P(LevelReportTest, SetsSliderLabelAndBeamMode) {
    const LevelCase& level = GetParam();
    display.slider = 77;
    reader.OnReply(level.reply);
    EXPECT_EQ(display.slider, level.slider);
    EXPECT_EQ(display.levelLabel, level.label);
    EXPECT_EQ(reader.GetBeamModeText(), level.beamMode);
    EXPECT_EQ(display.posts, 0);
}

// "X050" loses its leading zero and becomes 50. An empty beam mode is the fresh reader's value.
// "!MODUL ACK" sets only the beam mode, while "!FIXED ERR" changes nothing at all.
INSTANTIATE_TEST_SUITE_P(
    Replies, LevelReportTest,
    ::testing::Values(LevelCase{"?LEV X100 F ACK", 100, "100%", "FIXED"},
                      LevelCase{"?LEV X5 M ACK", 5, "5%", "MODULATED"},
                      LevelCase{"?LEV X050 M ACK", 50, "50%", "MODULATED"},
                      // An unknown letter leaves the beam mode as it was.
                      LevelCase{"?LEV X050 Q ACK", 50, "50%", ""},
                      // Without "ACK" a level report is not read at all.
                      LevelCase{"?LEV X050 F", 77, "old", ""},
                      LevelCase{"!MODUL ACK", 77, "old", "MODULATED"},
                      // The head drops the level when it goes to a steady beam.
                      LevelCase{"!FIXED ACK", 0, "0%", "FIXED"},
                      LevelCase{"!FIXED ERR", 77, "old", ""}));

// Zeroing the level on "!FIXED ACK" does not rebuild the mode text or clear running, so "RUN 60%"
// stays.
TEST_F(StatusReaderTest, AcknowledgedFixedZeroesTheLevelWhileRunning) {
    display.slider = 60;
    reader.OnReply("?STAT MDRN KYON ILON PW100 ACK");
    reader.OnReply("!FIXED ACK");
    EXPECT_EQ(display.slider, 0);
    EXPECT_EQ(display.levelLabel, "0%");
    EXPECT_EQ(reader.GetBeamModeText(), "FIXED");
    EXPECT_TRUE(reader.IsRunning());
    EXPECT_EQ(reader.GetModeText(), "RUN 60%");
}

// ReadBeamMode is called directly. "F" with no space after it is not read, so the earlier
// MODULATED stays.
TEST_F(StatusReaderTest, LevelLetterNeedsItsClosingSpace) {
    reader.OnReply("?LEV X100 M ACK");
    reader.ReadBeamMode("?LEV X100 F");
    EXPECT_EQ(reader.GetBeamModeText(), "MODULATED");
}

// Other request prefixes, an empty line and a bare ACK touch neither the posts, the level, the
// tick interval nor the hours.
TEST_F(StatusReaderTest, RepliesForOtherRequestsAreIgnored) {
    for (const char* reply : {"?GAIN X10 Y20 ACK", "", "ACK", "?TIMR T0 ACK"}) {
        reader.OnReply(reply);
    }
    EXPECT_EQ(display.posts, 0);
    EXPECT_EQ(display.levelLabel, "old");
    EXPECT_EQ(display.tickInterval, 0);
    EXPECT_EQ(display.hours.at(HourField::General), "old");
}

// A version text, running or idle, a slider position and the expected command, where an empty
// command means none is sent.
struct SliderCase {
    const char* version;
    bool running;
    int position;
    const char* command;
    friend void PrintTo(const SliderCase& c, std::ostream* os) {
        *os << c.version << (c.running ? " running at " : " idle at ") << c.position;
    }
};

class LevelSliderCommandTest : public ::testing::TestWithParam<SliderCase> {};

TEST_P(LevelSliderCommandTest, FollowsTheLaserVersion) {
    const SliderCase& c = GetParam();
    EXPECT_EQ(LevelSliderCommand(c.position, c.running, c.version), c.command);
}

// From 4.2 up, "!LEV n" is sent whether running or idle. Below that, "!RUN n" is sent only while
// running and nothing while idle. "4.10" falls below 4.2 like 4.1, and "4.2beta" counts as 4.2 by
// its leading number.
INSTANTIATE_TEST_SUITE_P(
    Versions, LevelSliderCommandTest,
    ::testing::Values(SliderCase{"4.2", false, 60, "!LEV 60"}, SliderCase{"4.2", true, 0, "!LEV 0"},
                      SliderCase{"10.0", false, 100, "!LEV 100"}, SliderCase{"4.1", false, 60, ""},
                      SliderCase{"4.1", true, 60, "!RUN 60"}, SliderCase{"4.10", false, 60, ""},
                      SliderCase{"1.0", true, 7, "!RUN 7"},
                      // Unreadable versions count as 0, an old head.
                      SliderCase{"", false, 60, ""}, SliderCase{"abc", true, 60, "!RUN 60"},
                      SliderCase{"4.2beta", false, 5, "!LEV 5"}));

}  // namespace
}  // namespace korva
