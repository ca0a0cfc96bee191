// The setting dialog's values without its window: loading a record, reading the head's current
// level, beam and mode from the lines handed over, and writing confirmed values back.
#include <gtest/gtest.h>

#include "timers/TimerSettingFields.h"

namespace korva {
namespace {

TEST(ParseStateTokenTest, LevelChangesOnlyForRun) {
    TimerSettingFields f;
    f.levelText = "33";
    ParseStateToken("SL", f);
    EXPECT_EQ(f.stateChoice, kStateStandby);
    EXPECT_EQ(f.levelText, "33");
    ParseStateToken("RN75", f);
    EXPECT_EQ(f.stateChoice, kStateRun);
    EXPECT_EQ(f.levelText, "75");
    ParseStateToken("OF", f);
    EXPECT_EQ(f.stateChoice, kStateOff);
    EXPECT_EQ(f.levelText, "75");
    ParseStateToken("SB100", f);  // the test mode is no choice of the dialog
    EXPECT_EQ(f.stateChoice, kStateOff);
    EXPECT_EQ(f.levelText, "75");
}

TEST(LoadTimerRecordTest, TimerAndStartup) {
    TimerRecord two;
    two.index = 2;
    two.state = "RN50";
    two.beam = "F";
    two.time = "H07 M30 S00";
    TimerSettingFields f;
    EXPECT_EQ(LoadTimerRecord(two, f), "Timer2");
    EXPECT_EQ(f.stateChoice, kStateRun);
    EXPECT_EQ(f.levelText, "50");
    EXPECT_EQ(f.beamChoice, kBeamFixed);
    EXPECT_EQ(f.timeText, "07:30:00");
    EXPECT_EQ(f.dateText, "daily");

    // The start-up setting keeps the time and date texts of the previous edit, and its beam.
    TimerRecord startup;
    startup.state = "SL";
    startup.beam = "M";
    EXPECT_EQ(LoadTimerRecord(startup, f), "STARTUP");
    EXPECT_EQ(f.stateChoice, kStateStandby);
    EXPECT_EQ(f.beamChoice, kBeamFixed);
    EXPECT_EQ(f.timeText, "07:30:00");
}

TEST(ReadFetchedValuesTest, LevelStatusAndBeamAcknowledgements) {
    TimerFetchedValues v;
    ReadFetchedValues("?STAT MDRN KYON ILON PW1.2 ACK", v);
    EXPECT_EQ(v.state, "RN");
    ReadFetchedValues("?LEV X100 F ACK", v);
    EXPECT_EQ(v.level, "100");
    EXPECT_EQ(v.beam, "F");
    ReadFetchedValues("?LEV X5 M ACK", v);
    EXPECT_EQ(v.level, "5");
    EXPECT_EQ(v.beam, "M");
    // At most three characters of level.
    ReadFetchedValues("?LEV X12345 F ACK", v);
    EXPECT_EQ(v.level, "123");

    // An unknown mode or a token in the wrong columns leaves the state.
    ReadFetchedValues("?STAT MDXX KYON ACK", v);
    ReadFetchedValues("?STAT  MDOF KYON ACK", v);
    EXPECT_EQ(v.state, "RN");
    ReadFetchedValues("?STAT MDSB KYON ACK", v);
    EXPECT_EQ(v.state, "SB");

    ReadFetchedValues("?STAT MDOF !FIXED ACK", v);
    EXPECT_EQ(v.state, "OF");
    EXPECT_EQ(v.beam, "F");
    ReadFetchedValues("?STAT MDOF !MODUL ACK", v);
    EXPECT_EQ(v.beam, "M");

    // A level report cut short is not read.
    ReadFetchedValues("?LEVX77", v);
    EXPECT_EQ(v.level, "123");
    EXPECT_EQ(v.beam, "M");
}

TEST(ApplyFetchedValuesTest, ModeWithLevelAndBeam) {
    TimerSettingFields f;
    ApplyFetchedValues({"100", "F", "RN"}, f);
    EXPECT_EQ(f.stateChoice, kStateRun);
    EXPECT_EQ(f.levelText, "100");
    EXPECT_EQ(f.beamChoice, kBeamFixed);

    ApplyFetchedValues({"40", "", "SB"}, f);  // test mode, no beam: nothing changes
    EXPECT_EQ(f.stateChoice, kStateRun);
    EXPECT_EQ(f.levelText, "100");
    EXPECT_EQ(f.beamChoice, kBeamFixed);

    ApplyFetchedValues({"40", "M", "SL"}, f);
    EXPECT_EQ(f.stateChoice, kStateStandby);
    EXPECT_EQ(f.beamChoice, kBeamModulated);
}

TEST(ConfirmTimerFieldsTest, ChangedFieldsMarkTheRecord) {
    TimerRecord r;
    r.index = 3;
    TimerSettingFields f;
    LoadTimerRecord(r, f);
    ConfirmTimerFields(f, 0, r);
    EXPECT_FALSE(r.modified) << "nothing changed";

    f.stateChoice = kStateRun;
    ConfirmTimerFields(f, 75, r);
    EXPECT_EQ(r.state, "RN75");
    EXPECT_EQ(r.level, 75);
    EXPECT_TRUE(r.modified);

    r.modified = false;
    f.stateChoice = kStateStandby;
    f.timeText = "7:5";
    f.dateText = "02-13-2008";
    ConfirmTimerFields(f, 75, r);
    EXPECT_EQ(r.state, "SL");
    EXPECT_EQ(r.level, 75);
    EXPECT_EQ(r.time, "H07 M05 S00");
    EXPECT_EQ(r.date, "daily");
    EXPECT_TRUE(r.modified);

    r.modified = false;
    f.beamChoice = kBeamFixed;
    f.dateText = "24-12-2030";
    ConfirmTimerFields(f, 75, r);
    EXPECT_EQ(r.beam, "F");
    EXPECT_EQ(r.date, "D24 N12 Y2030");

    // Nothing selected changes nothing.
    r.modified = false;
    f.stateChoice = -1;
    f.beamChoice = -1;
    ConfirmTimerFields(f, 10, r);
    EXPECT_EQ(r.state, "SL");
    EXPECT_EQ(r.beam, "F");
    EXPECT_FALSE(r.modified);
}

}  // namespace
}  // namespace korva
