// The real main window on the offscreen platform against korva-headsim over a pseudo-terminal:
// start-up, checksums, a head that falls silent, a port change, exit, an unsupported head and a
// first start without a stored port.
#include <gtest/gtest.h>

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/AboutDlg.h"
#include "app/MainDlg.h"
#include "app/MessagesDlg.h"
#include "app/PageTabCtrl.h"
#include "errors/ErrorHistoryDlg.h"
#include "errors/FaultGrid.h"
#include "platform/Ask.h"
#include "platform/Profile.h"
#include "tests/support/PanelWindowTest.h"
#include "tests/support/QtWait.h"
#include "tests/support/SimulatedHead.h"
#include "widgets/PortComboBox.h"
#include "widgets/TextPanel.h"

namespace korva {
namespace {

constexpr int kConnectMs = 8000;

// One simulated head in the test's folder, started for the test and stopped with it.
class SimulatedHead : public testing::SimulatedHead {
public:
    SimulatedHead(const QString& dir, const char* name, std::vector<std::string> options = {})
        : testing::SimulatedHead(dir.toStdString(), std::move(options), name) {}
    QString Link() const { return QString::fromStdString(testing::SimulatedHead::Link()); }
    // Index among all logged lines of the first that the head received as `command`, or -1.
    int Find(const std::string& command, int from = 0) const { return FindReceived(command, from); }
};

class MainWindowEndToEnd : public testing::PanelWindowTest {
protected:
    void SetUp() override {
        PanelWindowTest::SetUp();
        SetAskHandler([this](const AskRequest& request) {
            asked_.push_back(request.caption + "|" + request.text);
            return AskAnswer::Ok;
        });
    }

    CMainDlg& Start(const QString& storedPort) {
        if (!storedPort.isNull()) WritePortName(storedPort);
        MakeWindow();
        window_->Initialise();
        window_->show();
        window_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        return *window_;
    }
    QStringList LogTexts() const {
        QStringList texts;
        for (const QString& line : window_->Messages()->Lines()) {
            const int comma = line.indexOf(", ");
            texts << (comma >= 0 ? line.mid(comma + 2) : line);
        }
        return texts;
    }
    bool Online() const {
        return window_->Session().IsOnline() && window_->Tabs()->ShownName() == "Status";
    }
    QString Ticker() const { return window_->TickerLine()->Text(); }

    QStringList asked_;
};

TEST_F(MainWindowEndToEnd, StoredPortConnectsAndGoesOnline) {
    SimulatedHead head(dir_.path(), "head");
    ASSERT_TRUE(head.Started());
    CMainDlg& window = Start(head.Link());
    EXPECT_EQ(window.PortBox()->currentText(), head.Link());

    // The log keeps only its last lines, so it is read the moment the head confirms remote mode.
    QStringList log;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            log = LogTexts();
            return log.contains("OnReceiveRemote()!");
        },
        kConnectMs));
    int at = -1;
    for (const char* step : {"Connect!", "CheckCheckSum()!", "Send:?CHK!", "OnReceiveChecksum()!",
                             "OnReceiveRemote()!"}) {
        const int next = log.indexOf(step, at + 1);
        EXPECT_GT(next, at) << step << " missing or out of order";
        at = std::max(at, next);
    }
    ASSERT_TRUE(testing::Eventually([&] { return Online(); }, kConnectMs));
    EXPECT_EQ(Ticker(), "");
    EXPECT_EQ(window.TickerLine()->BackgroundIndex(), 2);
    EXPECT_EQ(window.Tabs()->SelectedTab(), 0);
    EXPECT_TRUE(window.Tabs()->TabBar()->isEnabled());

    // The online burst in its order, checksummed after "!CHK+".
    ASSERT_TRUE(testing::Eventually([&] { return head.Find("?TIMR T6") >= 0; }, kConnectMs));
    int previous = head.Find("/REMOTE+");
    for (const char* command :
         {"?VER RV1.1 MLV1.0", "?STAT", "?LEV", "?BL", "?GAIN", "?WD", "?TIMR T0"}) {
        const int index = head.Find(command, previous + 1);
        EXPECT_GT(index, previous) << command;
        previous = index;
    }
    // The status page's report reaches the status lines.
    ASSERT_TRUE(testing::Eventually(
        [&] { return window.LaserStatusLine()->Text() != "Laserstatus: - - -"; }, 5000));
    EXPECT_EQ(window.LaserStatusLine()->BackgroundIndex(), 2);

    // The About box carries the head's version.
    QTest::keyClick(&window, Qt::Key_I, Qt::ControlModifier);
    ASSERT_NE(window.About(), nullptr);
    EXPECT_TRUE(window.About()->isVisible());
    EXPECT_EQ(window.About()->VersionText(), "Laserversion: 4.2 (Rev. 0503)");
    window.About()->accept();
}

TEST_F(MainWindowEndToEnd, HeadThatWantsChecksumsGetsThemFromThenOn) {
    SimulatedHead head(dir_.path(), "head", {"--want-checksums"});
    ASSERT_TRUE(head.Started());
    CMainDlg& window = Start(head.Link());
    ASSERT_TRUE(testing::Eventually([&] { return Online(); }, kConnectMs));
    EXPECT_TRUE(window.Session().Link().ChecksumMode());
    ASSERT_TRUE(testing::Eventually([&] { return head.Find("?TIMR T6") >= 0; }, kConnectMs));
    const auto lines = head.Received();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "?CHK");
    // "command", a space, one checksum character.
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        EXPECT_TRUE(line.size() >= 3 && line[0] != ' ' && line[line.size() - 2] == ' ') << line;
    }
}

TEST_F(MainWindowEndToEnd, SilentHeadIsReportedAndFoundAgain) {
    SimulatedHead head(dir_.path(), "head", {"--silent-after", "3", "--silent-for", "5"});
    ASSERT_TRUE(head.Started());
    CMainDlg& window = Start(head.Link());
    ASSERT_TRUE(testing::Eventually([&] { return Online(); }, kConnectMs));
    ASSERT_TRUE(testing::Becomes([&] { return Ticker(); }, QString("Laser not responding!"), 8000));
    EXPECT_FALSE(window.Session().IsOnline());
    EXPECT_EQ(window.Tabs()->ShownName(), "Startlogo");
    EXPECT_EQ(window.LaserStatusLine()->Text(), "Laserstatus: - - -");
    // No operator action: the head answers again and the panel is back.
    ASSERT_TRUE(testing::Eventually([&] { return Online(); }, 15000));
    EXPECT_EQ(Ticker(), "");
}

TEST_F(MainWindowEndToEnd, PortChangeSaysGoodbyeOnTheOldPortFirst) {
    SimulatedHead first(dir_.path(), "first");
    SimulatedHead second(dir_.path(), "second");
    ASSERT_TRUE(first.Started() && second.Started());
    CMainDlg& window = Start(first.Link());
    ASSERT_TRUE(testing::Eventually([&] { return Online(); }, kConnectMs));

    window.PortBox()->setEditText(second.Link());
    QTest::keyClick(window.PortBox(), Qt::Key_Return);
    ASSERT_TRUE(testing::Eventually([&] { return second.Find("?CHK") >= 0; }, kConnectMs));
    const int goodbye = first.Find("/REMOTE-");
    ASSERT_GE(goodbye, 0);
    const int checksumOff = first.Find("!CHK-", goodbye + 1);
    ASSERT_GT(checksumOff, goodbye);
    // The stamps are "hh:mm:ss.mmm": they compare as text.
    EXPECT_LE(first.Lines()[checksumOff].stamp, second.Lines()[second.Find("?CHK")].stamp);
    ASSERT_TRUE(testing::Eventually([&] { return Online(); }, kConnectMs));
    EXPECT_EQ(ReadPortName(), second.Link());
}

TEST_F(MainWindowEndToEnd, ExitWhileOnlineSaysGoodbyeAndEnds) {
    SimulatedHead head(dir_.path(), "head");
    ASSERT_TRUE(head.Started());
    CMainDlg& window = Start(head.Link());
    ASSERT_TRUE(testing::Eventually([&] { return Online(); }, kConnectMs));
    QSignalSpy finished(&window, &QDialog::finished);
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(window.isVisible());
    ASSERT_TRUE(testing::Becomes([&] { return finished.count(); }, 1, 5000));
    const int goodbye = head.Find("/REMOTE-");
    EXPECT_GE(goodbye, 0);
    EXPECT_GT(head.Find("!CHK-", goodbye + 1), goodbye);
    EXPECT_FALSE(window.Session().Link().IsOpen());
}

TEST_F(MainWindowEndToEnd, ExitWithSilentHeadEndsAtTheExitLimit) {
    SimulatedHead head(dir_.path(), "head", {"--silent-after", "2", "--silent-for", "60"});
    ASSERT_TRUE(head.Started());
    CMainDlg& window = Start(head.Link());
    ASSERT_TRUE(testing::Eventually([&] { return Online(); }, kConnectMs));
    // The head has gone quiet: a status poll has come in since its last answer (one, not more:
    // the panel gives up on a head 3 s after its last line, and a loaded machine reads the
    // head's log late).
    ASSERT_TRUE(testing::Eventually(
        [&] {
            const auto lines = head.Lines();
            int polls = 0;
            for (auto line = lines.rbegin(); line != lines.rend() && line->received; ++line)
                polls += line->text.rfind("?STAT", 0) == 0;
            return polls >= 1;
        },
        kConnectMs));
    ASSERT_TRUE(Online()) << "the panel has not given up on the head yet";
    QSignalSpy finished(&window, &QDialog::finished);
    const int before = head.Find("/REMOTE-");
    window.close();
    // The goodbye goes out and is never answered; the exit limit ends the program anyway.
    ASSERT_TRUE(testing::Becomes([&] { return finished.count(); }, 1, 7000));
    EXPECT_EQ(before, -1);
    EXPECT_GE(head.Find("/REMOTE-"), 0);
    EXPECT_TRUE(window.HasEnded());
}

TEST_F(MainWindowEndToEnd, UnsupportedHardwareIsLetGoWhileTheBoxIsUp) {
    SimulatedHead head(dir_.path(), "head", {"--hardware-code", "200"});
    ASSERT_TRUE(head.Started());
    // The box stays up (its own event loop runs, as a modal box's does) until the head has been
    // let go, or for 10 s: a session that waited on the box would never send "!CHK-".
    bool letGoWhileUp = false;
    int boxes = 0;
    SetAskHandler([&](const AskRequest& request) {
        asked_.push_back(request.caption + "|" + request.text);
        if (request.text == QLatin1String("device not supported!")) {
            ++boxes;
            letGoWhileUp = testing::Eventually(
                [&] { return head.Find("!CHK-", std::max(0, head.Find("/REMOTE-"))) >= 0; }, 10000);
        }
        return AskAnswer::Ok;
    });
    CMainDlg& window = Start(head.Link());
    ASSERT_TRUE(testing::Eventually([&] { return boxes > 0; }, kConnectMs));
    EXPECT_TRUE(letGoWhileUp) << "\"/REMOTE-\" and \"!CHK-\" reach the head while the box is up";
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(asked_.contains("Error!|device not supported!"));
    ASSERT_TRUE(testing::Eventually([&] { return !window.Session().Link().IsOpen(); }, 5000));
    EXPECT_FALSE(window.Session().IsOnline());
    EXPECT_EQ(window.Tabs()->ShownName(), "Startlogo");
    EXPECT_GE(head.Find("!CHK-", head.Find("/REMOTE-")), 0);
    EXPECT_FALSE(window.HasEnded());
}

TEST_F(MainWindowEndToEnd, FirstStartWithoutStoredPort) {
    CMainDlg& window = Start(QString());
    EXPECT_EQ(window.PortBox()->currentText(), "");
    EXPECT_EQ(Ticker(), "COM-Port not available!");
    EXPECT_FALSE(window.Session().Link().IsOpen());
    // Startlogo: no tab selected and the tab row disabled.
    EXPECT_EQ(window.Tabs()->ShownName(), "Startlogo");
    EXPECT_EQ(window.Tabs()->SelectedTab(), -1);
    EXPECT_FALSE(window.Tabs()->TabBar()->isEnabled());
}

TEST_F(MainWindowEndToEnd, KeysOfTheMainWindow) {
    CMainDlg& window = Start(dir_.path() + "/no-such-port");
    EXPECT_EQ(Ticker(), "COM-Port '" + dir_.path() + "/no-such-port' not available!");
    // Enter and Escape do nothing.
    QTest::keyClick(&window, Qt::Key_Return);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.HasEnded());
    // F7 shows the Messages log, which names the reason the port did not open.
    QTest::keyClick(&window, Qt::Key_F7);
    EXPECT_TRUE(window.Messages()->isVisible());
    EXPECT_TRUE(LogTexts().filter("no-such-port: ").size() >= 1)
        << LogTexts().join("\n").toStdString();
    // Terminal mode is refused while not online.
    window.TerminalAction()->trigger();
    EXPECT_FALSE(window.Session().IsTerminalMode());
    EXPECT_FALSE(window.TerminalAction()->isChecked());
    EXPECT_TRUE(window.NormalAction()->isChecked());
    // Ctrl+Q with the port closed ends at once.
    QSignalSpy finished(&window, &QDialog::finished);
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(MainWindowEndToEnd, ErrorOutputBringsAMinimisedHistoryToTheFront) {
    SimulatedHead head(dir_.path(), "head", {"--fault", "DI=0002", "--error-output", "3"});
    ASSERT_TRUE(head.Started());
    CMainDlg& window = Start(head.Link());
    // The operator had put the dialog away, minimised, before the head's error output came.
    CErrorHistoryDlg* history = window.ErrorHistory();
    history->showMinimized();
    ASSERT_TRUE(
        testing::Eventually([&] { return history->Grid()->Marks().IsMarked(1, 0); }, 15000));
    EXPECT_TRUE(testing::Eventually([&] {
        return history->isVisible() && !history->isMinimized() &&
               QApplication::activeWindow() == history;
    }));
}

}  // namespace
}  // namespace korva
