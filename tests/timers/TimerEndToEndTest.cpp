// The Timer page end to end: the real main window on the offscreen platform against
// korva-headsim over a pseudo-terminal. The rows show what the head holds; a check box and the
// setting dialog make the head store exactly the records the operator set (read back from the
// head by the test); a time switch that fires shows its notice while the panel keeps polling.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>

#include "tests/support/PanelFixture.h"
#include "timers/TimerEventDlg.h"
#include "timers/TimerPage.h"
#include "timers/TimerRequest.h"
#include "timers/TimerSettingDlg.h"
#include "widgets/DragEdit.h"

namespace korva {
namespace {

using testing::Becomes;
using testing::Eventually;

class TimerEndToEnd : public testing::PanelFixture {
protected:
    CTimerPage* Page() { return FindPage<CTimerPage>(); }

    bool AllRowsUsable() {
        for (int row = 0; row < 7; ++row)
            if (!Page()->EditButton(row)->isEnabled()) return false;
        return true;
    }

    // Asks the head for one of its records, as the panel does when it connects, and returns the
    // head's answer from its traffic log.
    std::string ReadBack(int timer) {
        const std::string query = "?TIMR T" + std::to_string(timer);
        const int from = static_cast<int>(Head().Lines().size());
        CTimerRequest& request = PageRequest<CTimerRequest>();
        request.QueueCommand(Command(query).AwaitingAcknowledge(query));
        request.SetActive(true);
        int at = -1;
        EXPECT_TRUE(Eventually([&] { return (at = Head().FindSent(query + " ", from)) >= 0; }))
            << query;
        return at < 0 ? std::string() : Head().Lines()[static_cast<size_t>(at)].text;
    }

    // Presses a row's Edit button and lets `edit` work the setting dialog while it is open.
    void EditRow(int row, const std::function<void(CTimerSettingDlg&)>& edit) {
        bool handled = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<CTimerSettingDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            handled = true;
            edit(*dialog);
            if (dialog->isVisible()) dialog->reject();
        });
        QTest::mouseClick(Page()->EditButton(row), Qt::LeftButton);
        EXPECT_TRUE(handled);
    }

    static void Choose(QComboBox* box, int index) {
        // Counted once: the dialog may move the selection back (a declined FIXED).
        const int steps = index - box->currentIndex();
        for (int i = 0; i < steps; ++i) QTest::keyClick(box, Qt::Key_Down);
        for (int i = 0; i < -steps; ++i) QTest::keyClick(box, Qt::Key_Up);
    }
    static void Type(QLineEdit* field, const char* text) {
        // Typing over the selection, as an operator replaces a number: a field emptied on the
        // way would show its maximum.
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(text));
    }
};

TEST_F(TimerEndToEnd, RowsShowTheHeadAndChangesAreStoredThere) {
    StartOnline({"--laser-version", "4.2", "--timer", "T2 AY XSL BF H07 M30 S00", "--timer",
                 "T5 AN XRN60 BM H21 M00 S00 D24 N12 Y2030"});
    ASSERT_NE(Page(), nullptr);
    // Second in the tab order; the operator opens it by its tab.
    QTabBar* tabs = Window().Tabs()->TabBar();
    ASSERT_GE(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Timer"));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(Window().Tabs()->ShownPage(), Page());
    EXPECT_TRUE(Page()->isVisible());
    ASSERT_TRUE(Eventually([&] { return AllRowsUsable(); }));

    EXPECT_EQ(Page()->RowText(0)->text(),
              QStringLiteral(" Time: STARTUP, State: OFF\n  Beam: MODULATED"));
    EXPECT_EQ(Page()->RowText(2)->text(),
              QStringLiteral(" Time: 07:30:00, Date: daily\n State: STANDBY, Beam: FIXED"));
    EXPECT_TRUE(Page()->CheckBox(2)->isChecked());
    EXPECT_EQ(
        Page()->RowText(5)->text(),
        QStringLiteral(" Time: 21:00:00, Date: 24-12-2030\n State: Run 60%, Beam: MODULATED"));
    EXPECT_FALSE(Page()->CheckBox(5)->isChecked());
    EXPECT_TRUE(Page()->VersionFlag());

    // Timer2 off: the row is locked until the head has answered.
    QTest::mouseClick(Page()->CheckBox(2), Qt::LeftButton);
    EXPECT_FALSE(Page()->CheckBox(2)->isEnabled());
    ASSERT_TRUE(Eventually([&] { return Page()->CheckBox(2)->isEnabled(); }));
    EXPECT_FALSE(Page()->CheckBox(2)->isChecked());

    // Timer1 to RUN 40 at 06:15:00 on a date.
    EditRow(1, [&](CTimerSettingDlg& dialog) {
        EXPECT_TRUE(dialog.DateBox()->isEnabled()) << "a head of 4.2 knows dated switches";
        Choose(dialog.StateBox(), kStateRun);
        Type(dialog.LevelField(), "40");
        Type(dialog.TimeBox(), "06:15:00");
        Type(dialog.DateBox()->lineEdit(), "24-12-2030");
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    EXPECT_FALSE(Page()->EditButton(1)->isEnabled());
    ASSERT_TRUE(Eventually([&] { return Page()->EditButton(1)->isEnabled(); }));
    EXPECT_EQ(
        Page()->RowText(1)->text(),
        QStringLiteral(" Time: 06:15:00, Date: 24-12-2030\n State: Run 40%, Beam: MODULATED"));

    EXPECT_GE(Head().FindReceived("/TIMR T2 AN XSL BF H07 M30 S00"), 0);
    EXPECT_EQ(ReadBack(1), "?TIMR T1 AN XRN40 BM H06 M15 S00 D24 N12 Y2030 ACK");
    EXPECT_EQ(ReadBack(2), "?TIMR T2 AN XSL BF H07 M30 S00 ACK");
}

TEST_F(TimerEndToEnd, OlderHeadGetsNoDate) {
    StartOnline({"--laser-version", "3.7"});
    ASSERT_NE(Page(), nullptr);
    ASSERT_TRUE(Eventually([&] { return AllRowsUsable(); }));
    EXPECT_FALSE(Page()->VersionFlag());
    EditRow(3, [&](CTimerSettingDlg& dialog) {
        EXPECT_FALSE(dialog.DateBox()->isEnabled());
        Type(dialog.TimeBox(), "7:5");
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(Eventually([&] { return Page()->EditButton(3)->isEnabled(); }));
    EXPECT_EQ(ReadBack(3), "?TIMR T3 AN XOF BM H07 M05 S00 ACK");
}

TEST_F(TimerEndToEnd, FiredSwitchShowsItsNoticeWhileThePanelKeepsPolling) {
    // Late enough that the panel is online and reading when the switch fires.
    StartOnline({"--timer-event", "8", "--timer-event-number", "3"});
    CTimerEventDlg* notice = nullptr;
    ASSERT_TRUE(Eventually(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dlg = qobject_cast<CTimerEventDlg*>(w); dlg && dlg->isVisible())
                    notice = dlg;
            return notice != nullptr;
        },
        20000));
    EXPECT_EQ(notice->Text(), QStringLiteral("Timer 3 active!"));
    EXPECT_EQ(notice->windowTitle(), QStringLiteral("TimerEvent"));

    // The notice waits for the operator without holding up the link: status polls go on.
    const int from = static_cast<int>(Head().Lines().size());
    EXPECT_TRUE(Eventually([&] { return Head().CountReceived("?STAT", from) >= 2; }));
    EXPECT_TRUE(notice->isVisible());
    QTest::mouseClick(notice->findChild<QPushButton*>(), Qt::LeftButton);
    EXPECT_TRUE(Eventually([&] { return Page()->EventDialog(3) == nullptr; }));
}

}  // namespace
}  // namespace korva
