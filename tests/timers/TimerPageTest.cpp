// The Timer page on the offscreen platform with its real timer request: rows locked until the
// head has answered for them, what a check box writes, the event notice, the version flag and
// what a connection change does to an open setting dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "link/DeviceVersion.h"
#include "platform/Queued.h"
#include "tests/support/QtWait.h"
#include "tests/support/TabWalk.h"
#include "timers/TimerEventDlg.h"
#include "timers/TimerPage.h"
#include "timers/TimerRequest.h"
#include "timers/TimerSettingDlg.h"

namespace korva {
namespace {

const QString kInitialTimerRow =
    QStringLiteral(" Time: 00:00:00, Date: daily\n State: OFF, Beam: MODULATED");
const QString kInitialStartupRow = QStringLiteral(" Time: STARTUP, State: OFF\n  Beam: MODULATED");

class TimerPageTest : public ::testing::Test {
protected:
    TimerPageTest() {
        request.SetDeviceVersion(&version);
        request.SetLineHandler(
            QueuedLine(&page, [this](const std::string& line) { page.OnReply(line); }));
        page.SetRequest(&request);
        page.show();
    }

    // A reply reaches the page through its event queue, as from the session.
    void Receive(const std::string& line) {
        request.OnReply(line);
        QCoreApplication::sendPostedEvents();
    }

    // "E" for an enabled Edit button, "C"/"c" for an enabled checked/unchecked box, "." for
    // each disabled control, row by row.
    std::string Look() const {
        std::string look;
        for (int row = 0; row < 7; ++row) {
            look += page.EditButton(row)->isEnabled() ? "E" : ".";
            if (row > 0) {
                QCheckBox* box = page.CheckBox(row);
                look += box->isEnabled() ? (box->isChecked() ? "C" : "c")
                                         : (box->isChecked() ? "x" : ".");
            }
            look += ' ';
        }
        return look;
    }

    std::vector<CCommandEntry> Queued() const {
        std::vector<CCommandEntry> out;
        for (const auto& entry : request.OwnQueue().Snapshot()) out.push_back(*entry);
        return out;
    }

    static std::vector<CTimerEventDlg*> EventDialogs() {
        std::vector<CTimerEventDlg*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dlg = qobject_cast<CTimerEventDlg*>(w); dlg && dlg->isVisible())
                out.push_back(dlg);
        return out;
    }

    DeviceVersion version;  // the head's, as its session would keep it
    CTimerRequest request;
    CTimerPage page;
};

TEST_F(TimerPageTest, BeforeAnyReplyEverythingIsLocked) {
    EXPECT_EQ(Look(), ". .. .. .. .. .. .. ");
    EXPECT_EQ(page.RowText(0)->text(), kInitialStartupRow);
    for (int row = 1; row < 7; ++row) {
        EXPECT_EQ(page.RowText(row)->text(), kInitialTimerRow) << row;
        EXPECT_EQ(page.CheckBox(row)->text(), QStringLiteral("Timer%1").arg(row));
        EXPECT_EQ(page.EditButton(row)->accessibleName(), QStringLiteral("Edit Timer%1").arg(row));
        EXPECT_EQ(page.EditButton(row)->text(), QStringLiteral("Edit"));
        EXPECT_EQ(page.RowText(row)->accessibleName(), kInitialTimerRow);
    }
    EXPECT_EQ(page.EditButton(0)->accessibleName(), QStringLiteral("Edit Startup"));
    EXPECT_EQ(page.RowText(0)->accessibleName(), kInitialStartupRow);
}

TEST_F(TimerPageTest, ReplyChecksAndEnablesItsRow) {
    Receive("?TIMR T2 AY XOF BM H07 M00 S00 ACK");
    EXPECT_EQ(Look(), ". .. EC .. .. .. .. ");
    EXPECT_EQ(page.CheckBox(2)->objectName(), QStringLiteral("timer.timer2Check"));
    EXPECT_EQ(page.EditButton(2)->objectName(), QStringLiteral("timer.timer2Edit"));
    const QString row2 =
        QStringLiteral(" Time: 07:00:00, Date: daily\n State: OFF, Beam: MODULATED");
    EXPECT_EQ(page.RowText(2)->text(), row2);
    EXPECT_EQ(page.RowText(2)->accessibleName(), row2);
    EXPECT_TRUE(Queued().empty()) << "reading a reply sends nothing";

    Receive("?TIMR T0 AY XRN40 BF H00 M00 S00 ACK");
    Receive("?TIMR T5 AN XSL BF H06 M30 S00 D24 N12 Y2030 ACK");
    EXPECT_EQ(Look(), "E .. EC .. .. Ec .. ");
    EXPECT_EQ(page.RowText(0)->text(),
              QStringLiteral(" Time: STARTUP, State: Run 40%\n  Beam: FIXED"));
    EXPECT_EQ(page.RowText(5)->text(),
              QStringLiteral(" Time: 06:30:00, Date: 24-12-2030\n State: STANDBY, Beam: FIXED"));
}

TEST_F(TimerPageTest, RepliesThatChangeNothing) {
    for (const char* line :
         {"?TIMR T9 AY XOF BM H07 M00 S00 ACK", "?TIMR AY XOF BM H07 M00 S00 ACK",
          "?TIMR T2 AY XOF BM H07 M00 S00", "/TIMR T2 ERR", "?STAT MDOF KYON ILON ACK"})
        Receive(line);
    EXPECT_EQ(Look(), ". .. .. .. .. .. .. ");
    for (int row = 1; row < 7; ++row) EXPECT_EQ(page.RowText(row)->text(), kInitialTimerRow);
}

TEST_F(TimerPageTest, ClearingTheCheckBoxWritesAndLocksUntilTheAnswer) {
    Receive("?TIMR T2 AY XOF BM H07 M00 S00 ACK");
    QTest::mouseClick(page.CheckBox(2), Qt::LeftButton);
    const auto queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].text, "/TIMR T2 AN XOF BM H07 M00 S00");
    EXPECT_EQ(queued[0].acknowledgeKey, "/TIMR T2");
    EXPECT_EQ(queued[0].coalescingKey, "");
    EXPECT_TRUE(queued[0].expectsAcknowledge);
    EXPECT_TRUE(request.IsActive());
    EXPECT_FALSE(page.Record(2).modified);
    // The display follows the head, not the click: the row shows the old text, locked.
    EXPECT_EQ(Look(), ". .. .. .. .. .. .. ");

    // A refusal leaves it locked; the head's answer unlocks it with what the head stored.
    Receive("/TIMR T2 ERR");
    EXPECT_EQ(Look(), ". .. .. .. .. .. .. ");
    Receive("/TIMR T2 AN XOF BM H07 M00 S00 ACK");
    EXPECT_EQ(Look(), ". .. Ec .. .. .. .. ");
}

TEST_F(TimerPageTest, TimerEventShowsOneNoticePerSwitch) {
    Receive("!TIMR 3 ");
    auto dialogs = EventDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0]->windowTitle(), QStringLiteral("TimerEvent"));
    EXPECT_EQ(dialogs[0]->Text(), QStringLiteral("Timer 3 active!"));
    EXPECT_EQ(dialogs[0]->findChild<QLabel*>(QStringLiteral("timerEvent.text"))->accessibleName(),
              QStringLiteral("Timer 3 active!"));
    EXPECT_EQ(page.EventDialog(3), dialogs[0]);
    // Lines keep being read while the notice is open.
    Receive("?TIMR T1 AY XOF BM H07 M00 S00 ACK");
    EXPECT_TRUE(page.CheckBox(1)->isEnabled());

    // The same switch again brings its notice forward; another switch gets its own.
    Receive("!TIMR 3 ");
    EXPECT_EQ(EventDialogs().size(), 1u);
    Receive("!TIMR 4 ");
    EXPECT_EQ(EventDialogs().size(), 2u);
    ASSERT_NE(page.EventDialog(4), nullptr);
    EXPECT_EQ(page.EventDialog(4)->Text(), QStringLiteral("Timer 4 active!"));

    QPointer<CTimerEventDlg> three = page.EventDialog(3);
    QTest::mouseClick(three->findChild<QPushButton*>(), Qt::LeftButton);
    EXPECT_TRUE(korva::testing::Eventually([&] { return three.isNull(); }));
    EXPECT_EQ(EventDialogs().size(), 1u);
    // Closed, the next event for it shows a new notice.
    Receive("!TIMR 3 ");
    EXPECT_EQ(EventDialogs().size(), 2u);
    for (CTimerEventDlg* dlg : EventDialogs()) dlg->close();
}

// The notice's one Tab stop is Close, and Space closes it.
TEST_F(TimerPageTest, TheTimerEventNoticeClosesFromTheKeyboard) {
    Receive("!TIMR 3 ");
    const auto dialogs = EventDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    QPointer<CTimerEventDlg> notice = dialogs[0];
    EXPECT_EQ(testing::TabWalk(notice->findChild<QPushButton*>("timerEvent.close")),
              testing::Stops{"timerEvent.close"});
    testing::PressKey(Qt::Key_Space);
    EXPECT_TRUE(testing::Eventually([&] { return notice.isNull(); }));
}

TEST_F(TimerPageTest, AHeadNamingEverNewSwitchesOpensNoMoreThanSixNotices) {
    for (int number = 1; number <= 50; ++number) Receive("!TIMR " + std::to_string(number) + " ");
    EXPECT_EQ(EventDialogs().size(), 6u);
    EXPECT_NE(page.EventDialog(6), nullptr);
    EXPECT_EQ(page.EventDialog(7), nullptr);
    // One closed makes room for the next.
    QPointer<CTimerEventDlg> two = page.EventDialog(2);
    two->close();
    ASSERT_TRUE(korva::testing::Eventually([&] { return two.isNull(); }));
    Receive("!TIMR 9 ");
    EXPECT_NE(page.EventDialog(9), nullptr);
    EXPECT_EQ(EventDialogs().size(), 6u);
    for (CTimerEventDlg* dlg : EventDialogs()) dlg->close();
}

TEST_F(TimerPageTest, VersionAbove37SendsDates) {
    const std::string dated = "?TIMR T1 AY XRN50 BM H10 M16 S23 D01 N02 Y2008 ACK";
    version.laserVersion = "3.7";
    Receive(dated);
    EXPECT_FALSE(page.VersionFlag());
    QTest::mouseClick(page.CheckBox(1), Qt::LeftButton);
    ASSERT_EQ(Queued().size(), 1u);
    EXPECT_EQ(Queued()[0].text, "/TIMR T1 AN XRN50 BM H10 M16 S23");

    version.laserVersion = "3.71";
    Receive(dated);
    EXPECT_TRUE(page.VersionFlag());
    QTest::mouseClick(page.CheckBox(1), Qt::LeftButton);
    ASSERT_EQ(Queued().size(), 2u);
    EXPECT_EQ(Queued()[1].text, "/TIMR T1 AN XRN50 BM H10 M16 S23 D01 N02 Y2008");

    // Never cleared again.
    version.laserVersion = "1.0";
    Receive(dated);
    EXPECT_TRUE(page.VersionFlag());
}

TEST_F(TimerPageTest, ResetWhileEditingEndsTheEditAsConfirmed) {
    for (int t = 0; t < 7; ++t)
        Receive("?TIMR T" + std::to_string(t) + " AY XOF BM H07 M00 S00 ACK");
    EXPECT_EQ(Look(), "E EC EC EC EC EC EC ");
    bool wasOpen = false;
    QTimer::singleShot(0, &page, [&] {
        CTimerSettingDlg& dlg = page.SettingDialog();
        wasOpen = dlg.isVisible() && dlg.IsShowing();
        // A change of the state box is not written on a connection change.
        dlg.StateBox()->setCurrentIndex(kStateStandby);
        request.Reset();  // the page hears of it through its event queue
        EXPECT_TRUE(korva::testing::Eventually([&] { return !dlg.IsShowing(); }));
        if (dlg.isVisible()) dlg.reject();  // so that a failure cannot hang the test
    });
    QTest::mouseClick(page.EditButton(3), Qt::LeftButton);
    EXPECT_TRUE(wasOpen);
    EXPECT_FALSE(page.SettingDialog().isVisible());
    EXPECT_EQ(Look(), ". .x .x .x .x .x .x ");
    // The stored reply marked the record, so the interrupted edit still writes it, unchanged.
    const auto queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].text, "/TIMR T3 AY XOF BM H07 M00 S00");
    EXPECT_EQ(page.Record(3).state, "OF");
}

TEST_F(TimerPageTest, CancelledEditSendsNothing) {
    Receive("?TIMR T4 AY XOF BM H07 M00 S00 ACK");
    QTimer::singleShot(
        0, &page, [&] { QTest::mouseClick(page.SettingDialog().CancelButton(), Qt::LeftButton); });
    QTest::mouseClick(page.EditButton(4), Qt::LeftButton);
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(Look(), ". .. .. .. EC .. .. ");
}

// Tab goes row by row: Edit of the start-up setting, then each timer's check box and Edit.
// Space on a check box writes the switch (the row waits for the head's answer, locked, and the
// keyboard's focus is put back afterwards); Space on Edit opens the setting dialog, which
// Escape closes.
TEST_F(TimerPageTest, TabReachesEveryRowAndTheKeysWorkIt) {
    for (int t = 0; t < 7; ++t)
        Receive("?TIMR T" + std::to_string(t) + " AY XOF BM H07 M00 S00 ACK");
    struct Row {
        std::string stop;
        std::function<void()> work;
    };
    const auto edit = [&] {
        bool opened = false;
        QTimer::singleShot(0, &page, [&] {
            CTimerSettingDlg& dlg = page.SettingDialog();
            opened = dlg.isVisible();
            QTest::keyClick(&dlg, Qt::Key_Escape);
            if (dlg.isVisible()) dlg.reject();  // so that a failure cannot hang the test
        });
        QWidget* button = QApplication::focusWidget();
        testing::PressKey(Qt::Key_Space);
        EXPECT_TRUE(opened);
        EXPECT_TRUE(Queued().empty());
        // The window manager gives the page back its activation, and with it the focus it had.
        page.activateWindow();
        ASSERT_TRUE(testing::Eventually([&] { return QApplication::activeWindow() == &page; }));
        EXPECT_EQ(QApplication::focusWidget(), button);
    };
    std::vector<Row> rows = {{"timer.startupEdit", edit}};
    for (int t = 1; t < 7; ++t) {
        const std::string n = std::to_string(t);
        rows.push_back({testing::StopName(page.CheckBox(t)), [this, t, n] {
                            testing::PressKey(Qt::Key_Space);
                            const auto queued = Queued();
                            ASSERT_EQ(queued.size(), 1u);
                            EXPECT_EQ(queued[0].text, "/TIMR T" + n + " AN XOF BM H07 M00 S00");
                            request.ClearQueue();
                            Receive("/TIMR T" + n + " AN XOF BM H07 M00 S00 ACK");
                            page.CheckBox(t)->setFocus(Qt::TabFocusReason);
                        }});
        rows.push_back({testing::StopName(page.EditButton(t)), edit});
    }
    testing::KeyboardRun(page.EditButton(0), rows, [](const Row& row) { row.work(); });
}

TEST(TimerPageWithoutRequestTest, ReadsAndSendsNothing) {
    CTimerPage page;
    CTimerRequest request;
    // The request hands the page its lines, but the page has no request of its own.
    request.SetLineHandler(
        QueuedLine(&page, [&page](const std::string& line) { page.OnReply(line); }));
    request.OnReply("?TIMR T2 AY XOF BM H07 M00 S00 ACK");
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(page.CheckBox(2)->isEnabled());
    EXPECT_FALSE(page.CheckBox(2)->isChecked());
    page.ToggleRow(2);
    EXPECT_TRUE(request.OwnQueue().Empty());
    EXPECT_EQ(page.CurrentSendIndex(), 0);
}

}  // namespace
}  // namespace korva
