// The timer setting dialog on the offscreen platform, shown modally through Edit as the page
// shows it; the operator's actions run inside the dialog's own loop and the FIXED question is
// answered by the test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "platform/Ask.h"
#include "tests/support/TabWalk.h"
#include "timers/TimerRequest.h"
#include "timers/TimerSettingDlg.h"
#include "widgets/DragEdit.h"
#include "widgets/UpDown.h"

namespace korva {
namespace {

// Compared verbatim, so the embedded newlines and the blank before "ARE" must match what the
// dialog asks.
const QString kFixedWarning = QStringLiteral(
    "A STEADY BEAM WILL BE EMITTED \nIN FIXED MODE REGARDLESS OF \nMODULATION INPUT,\n"
    "SCANFAIL AND BEAMSTOP!\n\n ARE YOU SURE?");

// Builds a record as the page holds it, with the level derived from the state: "RN50" gives 50 and
// "OF" gives -1. The active and modified fields keep their defaults.
TimerRecord Record(int index, const char* state, const char* beam, const char* time,
                   const char* date) {
    TimerRecord r;
    r.index = index;
    r.state = state;
    r.level = LevelOfState(state);
    r.beam = beam;
    r.time = time;
    r.date = date;
    return r;
}

class TimerSettingDlgTest : public ::testing::Test {
protected:
    TimerSettingDlgTest() {
        // Every question the dialog asks lands here and is recorded. It is answered with the next
        // queued answer, or Cancel when none is queued, so a test that queues nothing declines
        // FIXED.
        SetAskHandler([this](const AskRequest& question) {
            questions.push_back(question);
            return answers.empty() ? AskAnswer::Cancel : Next();
        });
    }
    // The handler's lambda captures this, so it is removed before the fixture goes away.
    ~TimerSettingDlgTest() override { SetAskHandler({}); }

    // Answers are consumed from the front, in the order a test queued them.
    AskAnswer Next() {
        const AskAnswer a = answers.front();
        answers.erase(answers.begin());
        return a;
    }

    // Edit as the page calls it; `whileOpen` runs in the dialog's loop. A dialog that the
    // actions left open is cancelled, so a failing test cannot hang.
    int Edit(TimerRecord& record, bool versionFlag, const std::function<void()>& whileOpen) {
        bool ran = false;
        // A zero-delay timer fires only once dlg.Edit has entered its modal loop, so whileOpen
        // runs while the dialog is showing.
        QTimer::singleShot(0, &dlg, [&] {
            ran = true;
            EXPECT_TRUE(dlg.isVisible());
            whileOpen();
            // Rejecting a dialog that is still open makes Edit return instead of blocking the test
            // run.
            if (dlg.isVisible()) dlg.reject();
        });
        const int result = dlg.Edit(&record, versionFlag);
        // Proves the actions really ran, and that the dialog no longer counts itself as showing
        // once Edit has returned.
        EXPECT_TRUE(ran);
        EXPECT_FALSE(dlg.IsShowing());
        return result;
    }

    // Moves the selection with the arrow keys, as the operator does in a closed list.
    static void Choose(QComboBox* box, int index) {
        // Counted once: the dialog may move the selection back (a declined FIXED).
        const int steps = index - box->currentIndex();
        // Exactly one loop runs: Down for a positive step count, Up for a negative one. Each key
        // moves the selection by one entry.
        for (int i = 0; i < steps; ++i) QTest::keyClick(box, Qt::Key_Down);
        for (int i = 0; i < -steps; ++i) QTest::keyClick(box, Qt::Key_Up);
    }
    static void Type(QLineEdit* field, const char* text) {
        // Typing over the selection, as an operator replaces a number: a field emptied on the
        // way would show its maximum.
        field->selectAll();
        // keyClicks go through the field's own input limits, which is what cuts the
        // eight-character time entry in a later test.
        QTest::keyClicks(field, QString::fromLatin1(text));
    }
    void ClickOk() { QTest::mouseClick(dlg.OkButton(), Qt::LeftButton); }
    // True only when field, label and arrows are all visible, since the three appear together for
    // RUN.
    bool LevelShown() const {
        return dlg.LevelField()->isVisible() && dlg.LevelLabel()->isVisible() &&
               dlg.LevelUpDown()->isVisible();
    }

    QWidget owner;  // the page, whose window owns the question
    // Declared after owner, so it is built with a live parent and destroyed before that parent.
    CTimerSettingDlg dlg{&owner};
    std::vector<AskRequest> questions;
    std::vector<AskAnswer> answers;
};

// The record's tokens as the operator sees them: "RN50" shows as RUN with level 50, "F" as FIXED
// and "H07 M30 S00" as "07:30:00". Without the version flag the date box is disabled.
TEST_F(TimerSettingDlgTest, ShowsTimer2) {
    TimerRecord two = Record(2, "RN50", "F", "H07 M30 S00", "daily");
    Edit(two, false, [&] {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Timersetting"));
        EXPECT_EQ(dlg.Group()->title(), QStringLiteral("Timer2"));
        EXPECT_EQ(dlg.StateBox()->currentText(), QStringLiteral("RUN"));
        EXPECT_TRUE(LevelShown());
        EXPECT_EQ(dlg.LevelField()->text(), QStringLiteral("50"));
        EXPECT_EQ(dlg.BeamBox()->currentText(), QStringLiteral("FIXED"));
        EXPECT_EQ(dlg.TimeBox()->text(), QStringLiteral("07:30:00"));
        EXPECT_EQ(dlg.DateBox()->currentText(), QStringLiteral("daily"));
        EXPECT_FALSE(dlg.DateBox()->isEnabled());
        EXPECT_TRUE(dlg.TimeBox()->isEnabled());
        EXPECT_TRUE(dlg.BeamBox()->isEnabled());
        EXPECT_EQ(dlg.TimeBox()->maxLength(), 8);
        EXPECT_EQ(dlg.DateBox()->count(), 2);
        EXPECT_EQ(dlg.DateBox()->itemText(0), QStringLiteral("01-01-2000"));
        EXPECT_EQ(dlg.DateBox()->itemText(1), QStringLiteral("daily"));
        EXPECT_EQ(dlg.TimeBox()->accessibleName(), QStringLiteral("Time"));
        EXPECT_EQ(dlg.DateBox()->accessibleName(), QStringLiteral("Date"));
        EXPECT_EQ(dlg.BeamBox()->accessibleName(), QStringLiteral("Beam"));
        EXPECT_EQ(dlg.StateBox()->accessibleName(), QStringLiteral("State"));
        EXPECT_EQ(dlg.LevelField()->accessibleName(), QStringLiteral("Level"));
        EXPECT_TRUE(questions.empty()) << "loading FIXED asks nothing";
    });
    // Opening a record and having the fixture reject it leaves the record unmarked.
    EXPECT_FALSE(two.modified);

    // With dated switches, the date box is usable and shows the record's date.
    TimerRecord dated = Record(2, "OF", "M", "H07 M30 S00", "D24 N12 Y2030");
    // With the flag, "D24 N12 Y2030" shows as "24-12-2030", and state "OF" hides the level
    // controls.
    Edit(dated, true, [&] {
        EXPECT_TRUE(dlg.DateBox()->isEnabled());
        EXPECT_EQ(dlg.DateBox()->currentText(), QStringLiteral("24-12-2030"));
        EXPECT_EQ(dlg.DateBox()->count(), 2) << "the list is built afresh at each opening";
        EXPECT_FALSE(LevelShown());
    });
}

// The startup record's own time is "H00 M00 S00", yet its disabled time box shows the 07:30:00
// left by the previous opening. Its beam box is fixed on MODULATED.
TEST_F(TimerSettingDlgTest, StartupKeepsThePreviousTimeAndUsesModulated) {
    TimerRecord two = Record(2, "OF", "M", "H07 M30 S00", "daily");
    // This opening only sets up the time that the startup opening keeps showing.
    Edit(two, true, [] {});
    TimerRecord startup = Record(0, "SL", "F", "H00 M00 S00", "daily");
    const int result = Edit(startup, true, [&] {
        EXPECT_EQ(dlg.Group()->title(), QStringLiteral("STARTUP"));
        EXPECT_FALSE(dlg.TimeBox()->isEnabled());
        EXPECT_FALSE(dlg.DateBox()->isEnabled());
        EXPECT_FALSE(dlg.BeamBox()->isEnabled());
        EXPECT_EQ(dlg.BeamBox()->currentText(), QStringLiteral("MODULATED"));
        EXPECT_EQ(dlg.StateBox()->currentText(), QStringLiteral("STANDBY"));
        EXPECT_EQ(dlg.TimeBox()->text(), QStringLiteral("07:30:00"));
        ClickOk();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // The record came in with "F", so OK writes "M", which is a change and marks the record
    // modified.
    EXPECT_EQ(startup.beam, "M");
    EXPECT_EQ(startup.state, "SL");
    EXPECT_TRUE(startup.modified);
}

// No answer is queued, so the first FIXED question is cancelled. The selection then returns to
// MODULATED, the warning is armed again and the record is untouched.
TEST_F(TimerSettingDlgTest, FixedAsksAndIsReArmed) {
    TimerRecord three = Record(3, "OF", "M", "H00 M00 S00", "daily");
    const int result = Edit(three, false, [&] {
        Choose(dlg.BeamBox(), kBeamFixed);
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0].text, kFixedWarning);
        EXPECT_EQ(questions[0].caption, QStringLiteral("Warning"));
        EXPECT_EQ(questions[0].buttons, AskButtons::OkCancel);
        EXPECT_EQ(questions[0].icon, AskIcon::Question);
        EXPECT_EQ(questions[0].parent, owner.window());
        // Cancel: back to MODULATED, armed again.
        EXPECT_EQ(dlg.BeamBox()->currentIndex(), kBeamModulated);
        EXPECT_TRUE(dlg.IsWarningArmed());
        EXPECT_EQ(three.beam, "M");

        // With Ok queued, the second FIXED choice is confirmed; this writes "F" at once and
        // disarms the warning.
        answers = {AskAnswer::Ok};
        Choose(dlg.BeamBox(), kBeamFixed);
        EXPECT_EQ(questions.size(), 2u);
        // Written at once, before the dialog is confirmed.
        EXPECT_EQ(three.beam, "F");
        EXPECT_TRUE(three.modified);
        EXPECT_FALSE(dlg.IsWarningArmed());

        QTest::mouseClick(dlg.CancelButton(), Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(three.beam, "F") << "the beam choice survives a cancelled dialog";
    EXPECT_TRUE(three.modified);

    // MODULATED re-arms the question within one opening.
    TimerRecord four = Record(4, "OF", "M", "H00 M00 S00", "daily");
    // Here the Ok confirms FIXED and MODULATED re-arms the warning. The next FIXED asks again, and
    // that question is declined because the queue is now empty.
    Edit(four, false, [&] {
        answers = {AskAnswer::Ok};
        Choose(dlg.BeamBox(), kBeamFixed);
        Choose(dlg.BeamBox(), kBeamModulated);
        EXPECT_EQ(four.beam, "M");
        EXPECT_TRUE(dlg.IsWarningArmed());
        Choose(dlg.BeamBox(), kBeamFixed);
        // Four questions in all: two from record three and two from this opening.
        EXPECT_EQ(questions.size(), 4u);
    });
}

// Choosing RUN shows the level controls and moves the focus to OK. Typing 75 makes the state
// "RN75".
TEST_F(TimerSettingDlgTest, RunWithLevelAndStandby) {
    TimerRecord five = Record(5, "OF", "M", "H00 M00 S00", "daily");
    Edit(five, false, [&] {
        EXPECT_FALSE(LevelShown());
        Choose(dlg.StateBox(), kStateRun);
        EXPECT_TRUE(LevelShown());
        EXPECT_EQ(dlg.focusWidget(), dlg.OkButton());
        Type(dlg.LevelField(), "75");
        ClickOk();
    });
    EXPECT_EQ(five.state, "RN75");
    EXPECT_EQ(five.level, 75);
    EXPECT_TRUE(five.modified);

    // Cleared so the next check sees only what the second opening does.
    five.modified = false;
    Edit(five, false, [&] {
        EXPECT_EQ(dlg.LevelField()->text(), QStringLiteral("75"));
        Choose(dlg.StateBox(), kStateStandby);
        EXPECT_FALSE(LevelShown());
        ClickOk();
    });
    // STANDBY hides the level controls but keeps the level value: the state becomes "SL" while
    // level stays 75.
    EXPECT_EQ(five.state, "SL");
    EXPECT_EQ(five.level, 75);
    EXPECT_TRUE(five.modified);

    // Confirming without a change leaves the record unmarked.
    five.modified = false;
    // Nothing changed, so OK leaves modified false.
    Edit(five, false, [&] { ClickOk(); });
    EXPECT_FALSE(five.modified);
}

// "7:5" is padded into "H07 M05 S00" with zero seconds. Month 13 makes "02-13-2008" invalid, so
// the date falls back to "daily" and no question is asked.
TEST_F(TimerSettingDlgTest, TypedTimeAndDateAreCorrectedSilently) {
    TimerRecord six = Record(6, "OF", "M", "H00 M00 S00", "D01 N02 Y2008");
    Edit(six, true, [&] {
        Type(dlg.TimeBox(), "7:5");
        Type(dlg.DateBox()->lineEdit(), "02-13-2008");
        ClickOk();
    });
    EXPECT_EQ(six.time, "H07 M05 S00");
    EXPECT_EQ(six.date, "daily");
    EXPECT_TRUE(questions.empty());

    Edit(six, true, [&] {
        Type(dlg.TimeBox(), "23:59:591234");  // only 8 characters can be typed
        EXPECT_EQ(dlg.TimeBox()->text(), QStringLiteral("23:59:59"));
        // 2028 is a leap year, so 29 February is kept, and the month is padded to "N02".
        Type(dlg.DateBox()->lineEdit(), "29-2-2028");
        ClickOk();
    });
    EXPECT_EQ(six.time, "H23 M59 S59");
    EXPECT_EQ(six.date, "D29 N02 Y2028");
    EXPECT_EQ(dlg.DateBox()->count(), 2) << "typed dates do not join the list";
}

// Replies that arrive with no fetch pending are only remembered. Pressing the button queues
// "?LEV", and the next reply fills state, level and beam.
TEST_F(TimerSettingDlgTest, GetCurrentValueTakesTheHeadsModeLevelAndBeam) {
    CTimerRequest request;
    dlg.SetRequest(&request);
    // A status report read before the button was pressed.
    dlg.HandleReply("?STAT MDRN KYON ILON PW1.5 ACK");
    TimerRecord one = Record(1, "OF", "M", "H00 M00 S00", "daily");
    Edit(one, false, [&] {
        dlg.HandleReply("?LEV X020 M ACK");  // nothing pending: only remembered
        EXPECT_EQ(dlg.StateBox()->currentText(), QStringLiteral("OFF"));

        QTest::mouseClick(dlg.GetCurrentValueButton(), Qt::LeftButton);
        EXPECT_TRUE(dlg.IsFetchPending());
        const auto queued = request.OwnQueue().Snapshot();
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_EQ(queued[0]->text, "?LEV");
        EXPECT_EQ(queued[0]->acknowledgeKey, "?LEV");
        EXPECT_EQ(queued[0]->coalescingKey, "");
        EXPECT_TRUE(request.IsActive());

        Type(dlg.TimeBox(), "12:00:00");
        answers = {AskAnswer::Ok};
        // This reply completes the fetch. "X100" gives RUN with level 100, and "F" selects FIXED,
        // which asks the question answered by the queued Ok.
        dlg.HandleReply("?LEV X100 F ACK");
        EXPECT_FALSE(dlg.IsFetchPending());
        EXPECT_EQ(dlg.StateBox()->currentText(), QStringLiteral("RUN"));
        EXPECT_TRUE(LevelShown());
        EXPECT_EQ(dlg.LevelField()->text(), QStringLiteral("100"));
        EXPECT_EQ(dlg.BeamBox()->currentText(), QStringLiteral("FIXED"));
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0].text, kFixedWarning);
        // The fetch fills only state, level and beam, so the time typed while it was pending is
        // kept.
        EXPECT_EQ(dlg.TimeBox()->text(), QStringLiteral("12:00:00")) << "typing survives";
    });
    // Confirmed FIXED goes into the record at once.
    EXPECT_EQ(one.beam, "F");
    EXPECT_TRUE(one.modified);
}

// Without SetRequest the button does nothing. With a request, a "?STAT" reply also completes the
// fetch: "MDSB" leaves OFF and "MDSL" gives STANDBY.
TEST_F(TimerSettingDlgTest, FetchWaitsForTheNextLineAndNeedsARequest) {
    TimerRecord one = Record(1, "OF", "M", "H00 M00 S00", "daily");
    Edit(one, false, [&] {
        QTest::mouseClick(dlg.GetCurrentValueButton(), Qt::LeftButton);
        EXPECT_FALSE(dlg.IsFetchPending()) << "without a request the button does nothing";
    });

    CTimerRequest request;
    dlg.SetRequest(&request);
    Edit(one, false, [&] {
        QTest::mouseClick(dlg.GetCurrentValueButton(), Qt::LeftButton);
        // A status report completes the fetch on its own; the test mode changes nothing.
        dlg.HandleReply("?STAT MDSB KYON ILON ACK");
        EXPECT_FALSE(dlg.IsFetchPending());
        EXPECT_EQ(dlg.StateBox()->currentText(), QStringLiteral("OFF"));
        QTest::mouseClick(dlg.GetCurrentValueButton(), Qt::LeftButton);
        dlg.HandleReply("?STAT MDSL KYON ILON ACK");
        EXPECT_EQ(dlg.StateBox()->currentText(), QStringLiteral("STANDBY"));
        // Still pending when the dialog closes: the next opening's first line completes it.
        QTest::mouseClick(dlg.GetCurrentValueButton(), Qt::LeftButton);
    });
    // Replies read while the dialog is closed do not complete the pending fetch.
    EXPECT_TRUE(dlg.IsFetchPending());
    dlg.HandleReply("?STAT MDOF KYON ILON ACK");
    EXPECT_TRUE(dlg.IsFetchPending()) << "not while closed";
}

// CloseIfOpen ends the opening as accepted but writes no field. Only the beam, which is written
// the moment it is chosen, changes.
TEST_F(TimerSettingDlgTest, CloseIfOpenEndsAsConfirmedWithoutWritingFields) {
    TimerRecord two = Record(2, "OF", "F", "H07 M00 S00", "daily");
    const int result = Edit(two, false, [&] {
        // Moving from FIXED to MODULATED asks nothing and writes "M" straight into the record.
        Choose(dlg.BeamBox(), kBeamModulated);
        Choose(dlg.StateBox(), kStateRun);
        Type(dlg.TimeBox(), "08:00:00");
        dlg.CloseIfOpen();
        EXPECT_FALSE(dlg.isVisible());
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(two.beam, "M") << "chosen before, written at once";
    EXPECT_EQ(two.state, "OF");
    EXPECT_EQ(two.time, "H07 M00 S00");
    // Not showing: nothing happens.
    dlg.CloseIfOpen();
    EXPECT_FALSE(dlg.isVisible());
}

// Escape rejects, so the STANDBY choice never reaches the record and modified stays false.
TEST_F(TimerSettingDlgTest, EscapeCancels) {
    TimerRecord two = Record(2, "OF", "M", "H07 M00 S00", "daily");
    const int result = Edit(two, false, [&] {
        Choose(dlg.StateBox(), kStateStandby);
        QTest::keyClick(&dlg, Qt::Key_Escape);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(two.state, "OF");
    EXPECT_FALSE(two.modified);
}

// Tab goes Time, Date, Beam, State, Level with its arrows, GetCurrentValue, OK, Cancel; each is
// worked from the keyboard. A new state puts the focus on OK, as the dialog always does.
TEST_F(TimerSettingDlgTest, TabReachesEveryControlAndTheKeysWorkIt) {
    // The request gives the GetCurrentValue stop something to queue, and the single Ok confirms
    // the FIXED reached from the beam box.
    CTimerRequest request;
    dlg.SetRequest(&request);
    answers = {AskAnswer::Ok};  // FIXED, confirmed
    TimerRecord two = Record(2, "RN50", "M", "H07 M30 S00", "D24 N12 Y2030");
    // Puts the focus back on a control after the dialog has moved it to OK, so the walk continues
    // from that stop.
    const auto refocus = [](QWidget* w) { w->setFocus(Qt::TabFocusReason); };
    // Tab stops in the order the walk expects, each named as the walk finds it and paired with the
    // keys pressed there.
    const struct {
        const char* stop;
        std::function<void()> work;
    } rows[] = {
        {"timerSetting.time", [&] { Type(dlg.TimeBox(), "08:15:00"); }},
        {"timerSetting.date",
         [&] {
             // Down moves the date from the record's date to "daily".
             testing::PressKey(Qt::Key_Down);
             EXPECT_EQ(dlg.DateBox()->currentText(), QStringLiteral("daily"));
         }},
        {"timerSetting.beam",
         [&] {
             // Up moves the beam from MODULATED to FIXED, which asks the one question.
             testing::PressKey(Qt::Key_Up);
             EXPECT_EQ(dlg.BeamBox()->currentText(), QStringLiteral("FIXED"));
             EXPECT_EQ(questions.size(), 1u);
         }},
        {"timerSetting.state",
         [&] {
             // The state starts at RUN from "RN50". Down gives OFF, hides the level controls and
             // moves the focus to OK; back on the state box, Up returns to RUN and shows the level
             // controls again.
             testing::PressKey(Qt::Key_Down);
             EXPECT_EQ(dlg.StateBox()->currentText(), QStringLiteral("OFF"));
             EXPECT_FALSE(LevelShown());
             EXPECT_EQ(QApplication::focusWidget(), dlg.OkButton());
             refocus(dlg.StateBox());
             testing::PressKey(Qt::Key_Up);
             EXPECT_TRUE(LevelShown());
             refocus(dlg.StateBox());
         }},
        {"timerSetting.level",
         [&] {
             // Up in the level field raises 50 to 51. Space on the up arrow then gives 52, and
             // space on the down arrow brings it back to 51.
             testing::PressKey(Qt::Key_Up);
             EXPECT_EQ(dlg.LevelField()->text(), QStringLiteral("51"));
         }},
        {"Level up",
         [&] {
             testing::PressKey(Qt::Key_Space);
             EXPECT_EQ(dlg.LevelField()->text(), QStringLiteral("52"));
         }},
        {"Level down",
         [&] {
             testing::PressKey(Qt::Key_Space);
             EXPECT_EQ(dlg.LevelField()->text(), QStringLiteral("51"));
         }},
        {"timerSetting.getCurrentValue",
         [&] {
             // Space queues a fetch; since no reply arrives, the state still ends as "RN51".
             testing::PressKey(Qt::Key_Space);
             EXPECT_TRUE(dlg.IsFetchPending());
         }},
        {"timerSetting.ok", [&] { EXPECT_TRUE(dlg.OkButton()->isDefault()); }},
        {"timerSetting.cancel", [] {}},
    };
    const int result = Edit(two, true, [&] {
        testing::KeyboardRun(dlg.TimeBox(), rows, [](const auto& row) { row.work(); });
        // The walk ends on Cancel, so the focus returns to OK before Space confirms.
        refocus(dlg.OkButton());
        testing::PressKey(Qt::Key_Space);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // "RN51" comes from the stepped level, "F" from the confirmed FIXED, and the time and "daily"
    // from the typed and chosen values.
    EXPECT_EQ(two.state, "RN51");
    EXPECT_EQ(two.beam, "F");
    EXPECT_EQ(two.time, "H08 M15 S00");
    EXPECT_EQ(two.date, "daily");
    EXPECT_TRUE(two.modified);

    // Space on Cancel ends without a change.
    TimerRecord three = Record(3, "OF", "M", "H07 M00 S00", "daily");
    EXPECT_EQ(Edit(three, false,
                   [&] {
                       // Tabs until Cancel holds the focus; Space on it rejects without touching
                       // the record.
                       ASSERT_TRUE(testing::FocusByTab(dlg.CancelButton()));
                       testing::PressKey(Qt::Key_Space);
                   }),
              QDialog::Rejected);
    EXPECT_FALSE(three.modified);
}

}  // namespace
}  // namespace korva
