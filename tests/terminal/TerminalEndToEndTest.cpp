// Terminal mode of the real main window against korva-headsim over a pseudo-terminal
// (offscreen): the hand-over of the port from the main link to the terminal page and back,
// typing to the head, a port chosen in terminal mode, and leaving terminal mode early.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QTime>
#include <cstdio>

#include "app/MainDlg.h"
#include "app/PageTabCtrl.h"
#include "terminal/TerminalPage.h"
#include "tests/support/PanelFixture.h"
#include "tests/support/TabWalk.h"
#include "widgets/PortComboBox.h"
#include "widgets/TextPanel.h"

namespace korva {
namespace {

using testing::Becomes;
using testing::Eventually;

class TerminalEndToEnd : public testing::PanelFixture {
protected:
    CTerminalPage* Terminal() { return FindPage<CTerminalPage>(); }
    QString Ticker() { return Window().TickerLine()->Text(); }
    void Type(const QString& command) {
        QLineEdit* edit = Terminal()->CommandBox()->lineEdit();
        edit->clear();
        QTest::keyClicks(edit, command);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    bool Listed(const QString& prefix) {
        QListWidget* list = Terminal()->OutputList();
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->text().startsWith(prefix)) return true;
        return false;
    }
    bool OnlineWithStatus() {
        return Window().Session().IsOnline() &&
               Window().Tabs()->ShownName() == QLatin1String("Status");
    }
    // Online, then into terminal mode until the terminal page holds the port.
    void EnterTerminalMode(const std::vector<std::string>& headOptions = {}) {
        StartOnline(headOptions);
        ASSERT_NE(Terminal(), nullptr);
        start_ = static_cast<int>(Head().Lines().size());
        Window().TerminalAction()->trigger();
        ASSERT_TRUE(Window().Session().IsTerminalMode());
        ASSERT_TRUE(Eventually([&] { return Terminal()->IsConnected(); }, kConnectMs));
    }

    int start_ = 0;
};

TEST_F(TerminalEndToEnd, TerminalTakesThePortAndNormalGivesItBack) {
    EnterTerminalMode();
    EXPECT_TRUE(Window().TerminalAction()->isChecked());
    EXPECT_FALSE(Window().NormalAction()->isChecked());
    // The main link took the head out of remote mode and checksums before letting go.
    const int remoteOff = Head().FindReceived("/REMOTE-", start_);
    ASSERT_GE(remoteOff, 0);
    const int checksumOff = Head().FindReceived("!CHK-", remoteOff + 1);
    ASSERT_GT(checksumOff, remoteOff);
    // The same line, now passing text unchanged.
    EXPECT_TRUE(Window().Session().IsRaw());
    EXPECT_FALSE(Window().Session().Link().ChecksumMode());
    EXPECT_TRUE(Terminal()->isVisible());
    EXPECT_FALSE(Window().Tabs()->isVisible());
    EXPECT_EQ(Terminal()->geometry(), Window().Tabs()->geometry());
    EXPECT_TRUE(Becomes([&] { return Ticker(); }, QStringLiteral("Terminal online")));
    // Tab goes through the terminal where the tabs were, then Clock, the port and Exit.
    EXPECT_EQ(testing::TabWalk(Terminal()->OutputList()),
              (testing::Stops{"terminal.output", "terminal.command", "dateTime.clock", "main.port",
                              "main.exit"}));

    // What is typed reaches the head as typed, and its answer is listed.
    Type(QStringLiteral("?STAT"));
    ASSERT_TRUE(Eventually([&] { return Head().FindReceived("?STAT", checksumOff + 1) >= 0; }));
    const int typed = Head().FindReceived("?STAT", checksumOff + 1);
    EXPECT_EQ(Head().Lines()[typed].text, "?STAT");
    EXPECT_TRUE(Eventually([&] { return Listed(QStringLiteral("?STAT MD")); }))
        << "list has " << Terminal()->OutputList()->count() << " items";

    // Normal: the terminal lets go and the main link negotiates from the start again.
    const int before = static_cast<int>(Head().Lines().size());
    Window().NormalAction()->trigger();
    EXPECT_FALSE(Window().Session().IsTerminalMode());
    EXPECT_FALSE(Terminal()->IsConnected());
    EXPECT_FALSE(Terminal()->isVisible());
    EXPECT_TRUE(Window().NormalAction()->isChecked());
    EXPECT_FALSE(Window().TerminalAction()->isChecked());
    EXPECT_TRUE(Eventually([&] { return Head().FindReceived("?CHK", before) >= 0; }));
    EXPECT_TRUE(Eventually([&] { return OnlineWithStatus(); }, kConnectMs));
}

TEST_F(TerminalEndToEnd, ErrorHistoryBurstKeepsUpWithTheLine) {
    // 200 error outputs answer "/EO D", paced as a 9600 Bd line carries them.
    EnterTerminalMode({"--history", "200", "--line-rate", "960"});
    Type(QStringLiteral("/EO D"));
    QListWidget* list = Terminal()->OutputList();
    auto lastShown = [&] {
        return list->count() > 0 ? list->item(list->count() - 1)->text() : QString();
    };
    ASSERT_TRUE(Eventually([&] { return lastShown().startsWith(QStringLiteral("EO200 ")); }, 60000))
        << "last item: " << lastShown().toStdString();
    const QTime shownAt = QTime::currentTime();

    // The newest hundred, in order, each on its own.
    ASSERT_EQ(list->count(), 100);
    for (int row = 0; row < 100; ++row)
        EXPECT_TRUE(list->item(row)->text().startsWith(QStringLiteral("EO%1 DI").arg(101 + row)))
            << "row " << row << ": " << list->item(row)->text().toStdString();

    // How far the list trailed the line: reported, not asserted.
    const int sentIndex = Head().FindSent("EO200 ");
    ASSERT_GE(sentIndex, 0);
    const QTime sentAt = QTime::fromString(QString::fromStdString(Head().Lines()[sentIndex].stamp),
                                           QStringLiteral("hh:mm:ss.zzz"));
    const int lagMs = sentAt.msecsTo(shownAt);
    RecordProperty("last_line_lag_ms", lagMs);
    std::printf("terminal: the 200th history line was listed %d ms after the head sent it\n",
                lagMs);
}

TEST_F(TerminalEndToEnd, TerminalCommandWhileOfflineDoesNothing) {
    StartWindow(Dir() + QStringLiteral("/no-such-port"));
    ASSERT_NE(Terminal(), nullptr);
    Window().TerminalAction()->trigger();
    EXPECT_FALSE(Window().Session().IsTerminalMode());
    EXPECT_FALSE(Window().TerminalAction()->isChecked());
    EXPECT_TRUE(Window().NormalAction()->isChecked());
    // What the command set going is queued onto this thread or armed as the session's deadline:
    // with the queue run and no deadline armed, nothing more comes of it.
    QCoreApplication::processEvents();
    EXPECT_FALSE(panelHead_->Host().DeadlineArmed());
    EXPECT_FALSE(Terminal()->isVisible());
    EXPECT_FALSE(Terminal()->IsConnected());
}

TEST_F(TerminalEndToEnd, NormalDuringTheOfflineHandshakeConnectsAgain) {
    StartOnline();
    const int start = static_cast<int>(Head().Lines().size());
    Window().TerminalAction()->trigger();
    ASSERT_TRUE(Window().Session().IsGoingOffline());
    // Back to Normal before the head has answered "/REMOTE-" and "!CHK-".
    Window().NormalAction()->trigger();
    EXPECT_FALSE(Window().Session().IsTerminalMode());
    EXPECT_TRUE(Eventually([&] { return Head().FindReceived("?CHK", start) >= 0; }, kConnectMs))
        << "ticker: " << Ticker().toStdString();
    EXPECT_TRUE(Eventually([&] { return OnlineWithStatus(); }, kConnectMs))
        << "ticker: " << Ticker().toStdString();
    // The head was let go properly before the new start.
    const int remoteOff = Head().FindReceived("/REMOTE-", start);
    ASSERT_GE(remoteOff, 0);
    EXPECT_LT(remoteOff, Head().FindReceived("?CHK", start));
    EXPECT_FALSE(Terminal()->IsConnected());
}

TEST_F(TerminalEndToEnd, PortChosenInTerminalModeMovesTheTerminal) {
    EnterTerminalMode();
    testing::SimulatedHead second(Dir().toStdString(), {}, "second");
    ASSERT_TRUE(second.Started());
    Window().PortBox()->setEditText(QString::fromStdString(second.Link()));
    QTest::keyClick(Window().PortBox(), Qt::Key_Return);
    ASSERT_TRUE(Eventually([&] { return Window().Session().Link().PortName() == second.Link(); }));
    EXPECT_TRUE(Terminal()->IsConnected());
    EXPECT_TRUE(Window().Session().IsTerminalMode());
    // Only the terminal talks, and now to the second head.
    EXPECT_TRUE(Window().Session().IsRaw());
    Type(QStringLiteral("?VER"));
    EXPECT_TRUE(Eventually([&] { return second.FindReceived("?VER") >= 0; }));
    EXPECT_TRUE(Eventually([&] { return Listed(QStringLiteral("?VER LV")); }));
    EXPECT_EQ(second.CountReceived("?CHK"), 0);
}

TEST_F(TerminalEndToEnd, ExitFromTerminalModeEndsAtOnce) {
    EnterTerminalMode();
    QSignalSpy finished(&Window(), &QDialog::finished);
    const int before = static_cast<int>(Head().Lines().size());
    const std::string lastSent = Window().Session().Link().LastSent();
    Window().OnExit();
    // The main link is closed in terminal mode: nothing to say goodbye on. Nothing was written,
    // and with the line closed nothing can be.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(Window().HasEnded());
    EXPECT_EQ(Window().Session().Link().LastSent(), lastSent);
    EXPECT_FALSE(Window().Session().Link().IsOpen());
    EXPECT_EQ(Head().CountReceived("/REMOTE", before), 0);
}

}  // namespace
}  // namespace korva
