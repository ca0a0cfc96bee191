// The whole road of remote operation: korva-control with the port "Remote" calls korva-relay,
// which drives korva-headsim on its pseudo-terminal and calls the panel back. The product's
// relay and callback ports are fixed; here both are ports the system hands out, held by the test
// for its whole run, so that the relay and the panel can be told them before either listens and
// test runs side by side never meet.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "app/MessagesDlg.h"
#include "app/RemoteDlg.h"
#include "link/LogSink.h"
#include "remote/RpcClient.h"
#include "remote/RpcStubs.h"
#include "session/RelayTransportKind.h"
#include "session/SerialTransportKind.h"
#include "status/StatusPage.h"
#include "terminal/TerminalPage.h"
#include "tests/remote/ChildProcess.h"
#include "tests/remote/SocketTestSupport.h"
#include "tests/support/PanelFixture.h"
#include "widgets/PictureButton.h"
#include "widgets/PortComboBox.h"

namespace korva {
namespace {

using testing::Becomes;
using testing::Eventually;

// A copy of every line of the head's Messages log, without its time stamp.
class TeeLog {
public:
    void Listen(HeadLog& log) {
        log.AddListener([this](const std::string& stamped) {
            // "YYYY-MM-DD,hh:mm:ss, " starts every line.
            lines.push_back(stamped.size() >= kStamp ? stamped.substr(kStamp) : stamped);
        });
    }
    bool Has(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    static constexpr std::size_t kStamp = 21;
    std::vector<std::string> lines;
};

class RemoteEndToEnd : public testing::PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        ASSERT_NE(relayPort_.Port(), 0);
        ASSERT_NE(callbackPort_.Port(), 0);
    }
    void TearDown() override {
        PanelFixture::TearDown();
        relay_.reset();
    }
    void StartRelay() {
        relay_ = std::make_unique<testing::ChildProcess>(std::vector<std::string>{
            KORVA_RELAY_PATH, "--device", Head().Link(), "--listen", "127.0.0.1", "--port",
            relayPort_.Text(), "--callback-port", callbackPort_.Text()});
        std::string line;
        ASSERT_TRUE(relay_->ReadLine(line)) << "korva-relay did not start";
        ASSERT_EQ(line.rfind("korva-relay: serving on 127.0.0.1:" + relayPort_.Text() + ",", 0), 0u)
            << line;
    }
    // Relays are called on `relayPort` and call back on the held callback port.
    void UseRelayPorts(std::uint16_t relayPort) {
        CRemoteLink::Settings settings;
        settings.relayPort = relayPort;
        settings.callbackPort = callbackPort_.Port();
        UseRegistry([settings] {
            TransportRegistry registry;
            registry.Add(std::make_unique<SerialTransportKind>());
            registry.Add(std::make_unique<RelayTransportKind>(settings));
            return registry;
        }());
    }
    // The main window with the stored port "Remote", its relay at `relayPort` and the held
    // callback port.
    void StartWindowOnPorts(std::uint16_t relayPort) {
        WritePortName(QStringLiteral("Remote"));
        UseRelayPorts(relayPort);
        MakeWindow();
        tee_.Listen(panelHead_->Get().Log());
        window_->Initialise();
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    // "127.0.0.1:PORT"
    static std::string At(std::uint16_t port) { return "127.0.0.1:" + std::to_string(port); }
    // Starts the panel with the stored port "Remote" and confirms the Remote dialog it shows
    // with a real click on Connect.
    void StartRemotePanel(std::uint16_t relayPort) {
        dialogSeen_ = false;
        // The dialog runs its own event loop, so it is looked for on a timer that fires there.
        QTimer answer;
        answer.setInterval(20);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<CRemoteDlg*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            answer.stop();
            dialogSeen_ = true;
            dialog->RemoteField()->setText(QStringLiteral("127.0.0.1"));
            dialog->ClientField()->setText(QStringLiteral("127.0.0.1"));
            QTest::mouseClick(dialog->ConnectButton(), Qt::LeftButton);
        });
        answer.start();
        ASSERT_NO_FATAL_FAILURE(StartWindowOnPorts(relayPort));
        ASSERT_TRUE(dialogSeen_) << "the stored port \"Remote\" opens the Remote dialog";
    }
    // The head with `options`, the relay on its line, and the panel online through the relay.
    void StartOnlineThroughRelay(const std::vector<std::string>& options) {
        StartHead(options);
        ASSERT_TRUE(Head().Started());
        ASSERT_NO_FATAL_FAILURE(StartRelay());
        ASSERT_NO_FATAL_FAILURE(StartRemotePanel(relayPort_.Port()));
        ASSERT_TRUE(Eventually([&] { return Online(); }, 15000)) << Ticker().toStdString();
    }
    bool Online() {
        return Window().Session().IsOnline() &&
               Window().Tabs()->ShownName() == QLatin1String("Status");
    }
    QString Ticker() { return Window().TickerLine()->Text(); }
    // The link is open on a relay's line (which has no descriptor of its own).
    bool ThroughRelay() {
        return Window().Session().Link().IsOpen() &&
               Window().Session().PortName().rfind(kRelaySpecPrefix, 0) == 0 &&
               Window().Session().Link().Line().Descriptor() < 0;
    }

    // The relay's port and the panel's callback port.
    testing::PortHold relayPort_;
    testing::PortHold callbackPort_;
    std::unique_ptr<testing::ChildProcess> relay_;
    TeeLog tee_;
    bool dialogSeen_ = false;
};

TEST_F(RemoteEndToEnd, TerminalModeWorksThroughTheRelay) {
    ASSERT_NO_FATAL_FAILURE(StartOnlineThroughRelay({}));
    auto* terminal = FindPage<CTerminalPage>();
    ASSERT_NE(terminal, nullptr);
    const int start = static_cast<int>(Head().Lines().size());

    // The head is let go through the relay, and the same remote line becomes the terminal's.
    Window().TerminalAction()->trigger();
    ASSERT_TRUE(Eventually([&] { return terminal->IsConnected(); }, 15000))
        << Ticker().toStdString();
    const int remoteOff = Head().FindReceived("/REMOTE-", start);
    ASSERT_GE(remoteOff, 0);
    EXPECT_GT(Head().FindReceived("!CHK-", remoteOff + 1), remoteOff);
    EXPECT_TRUE(Becomes([&] { return Ticker(); }, QStringLiteral("Terminal online")));
    EXPECT_TRUE(ThroughRelay());

    // A typed line reaches the head as typed, and its answer is listed.
    QLineEdit* edit = terminal->CommandBox()->lineEdit();
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("?VER"));
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(Eventually([&] { return Head().FindReceived("?VER", start) >= 0; }, 10000));
    EXPECT_TRUE(Eventually(
        [&] {
            QListWidget* list = terminal->OutputList();
            for (int row = 0; row < list->count(); ++row)
                if (list->item(row)->text().startsWith(QStringLiteral("?VER LV"))) return true;
            return false;
        },
        10000));

    // Normal brings the panel online again through the relay, without asking for addresses.
    Window().NormalAction()->trigger();
    EXPECT_TRUE(Eventually([&] { return Online(); }, 15000)) << Ticker().toStdString();
}

TEST_F(RemoteEndToEnd, PanelGoesOnlineThroughTheRelayAndRunReachesTheHead) {
    ASSERT_NO_FATAL_FAILURE(StartOnlineThroughRelay({"--start-mode", "SL"}));
    EXPECT_GE(Head().FindReceived("/REMOTE+"), 0);
    // Steady polling goes on through the relay.
    const int polls = Head().CountReceived("?STAT");
    ASSERT_TRUE(Eventually([&] { return Head().CountReceived("?STAT") >= polls + 2; }, 10000));
    ASSERT_TRUE(Becomes([&] { return Window().LaserStatusLine()->Text(); },
                        QStringLiteral("Laserstatus: READY"), 10000));

    auto* run = Window().findChild<CPictureButton*>(QStringLiteral("status.run"));
    ASSERT_NE(run, nullptr);
    const int before = static_cast<int>(Head().Lines().size());
    QTest::mouseClick(run, Qt::LeftButton, {}, run->rect().center());
    ASSERT_TRUE(Eventually([&] { return Head().FindReceived("!RUN", 0) >= before; }, 10000));
    EXPECT_TRUE(Eventually(
        [&] {
            return Window().LaserStatusLine()->Text().startsWith(
                QStringLiteral("Laserstatus: RUN"));
        },
        10000));
}

TEST_F(RemoteEndToEnd, CallbackFromAnotherHostIsRefusedAndNothingReachesTheLink) {
    ASSERT_NO_FATAL_FAILURE(StartOnlineThroughRelay({}));
    ASSERT_TRUE(Becomes([&] { return Window().LaserStatusLine()->Text(); },
                        QStringLiteral("Laserstatus: OFF"), 10000));

    // A report that the head runs, from 127.0.0.2: refused as it connects, before it could
    // reach the link.
    rpc::CallTarget stranger{"127.0.0.1", callbackPort_.Port(), "127.0.0.2", 2000, 2000};
    const rpc::CallOutcome outcome =
        rpc::CallProcedure(stranger, rpc::kCallbackInterface, rpc::op::kCallbackText,
                           rpc::EncodeCallbackText("?STAT MDRN KYON ILON PW300 ACK\r"));
    EXPECT_TRUE(
        testing::EndsWith(outcome.error, At(callbackPort_.Port()) + ": Connection reset by peer"))
        << outcome.error;
    EXPECT_TRUE(Eventually([&] {
        return tee_.Has(
            "Remote: callback server: refused a connection from 127.0.0.2 (not allowed)");
    }));
    // The head's own reports go on arriving and keep saying OFF.
    const int polls = Head().CountSent("?STAT");
    ASSERT_TRUE(Eventually([&] { return Head().CountSent("?STAT") >= polls + 2; }, 10000));
    EXPECT_EQ(Window().LaserStatusLine()->Text(), QStringLiteral("Laserstatus: OFF"));
}

TEST_F(RemoteEndToEnd, StoppedRelayIsReportedAndTheConnectionComesBack) {
    ASSERT_NO_FATAL_FAILURE(StartOnlineThroughRelay({}));

    EXPECT_EQ(relay_->Stop(SIGTERM), 0);
    ASSERT_TRUE(Becomes([&] { return Ticker(); }, QStringLiteral("Laser not responding!"), 15000));
    EXPECT_FALSE(Window().Session().IsOnline());
    EXPECT_TRUE(tee_.Has("Remote: connect " + At(relayPort_.Port()) + ": Connection refused"));

    const int opened = Head().CountReceived("/REMOTE+");
    ASSERT_NO_FATAL_FAILURE(StartRelay());
    EXPECT_TRUE(Eventually([&] { return Online(); }, 20000)) << Ticker().toStdString();
    EXPECT_GT(Head().CountReceived("/REMOTE+"), opened) << "reconnected, without a dialog";
}

TEST_F(RemoteEndToEnd, RelayThatAcceptsAndNeverAnswersLeavesThePanelResponsive) {
    testing::SilentPeer hung(16, true);
    StartHead({});
    ASSERT_TRUE(Head().Started());

    // The longest gap between two turns of the event loop while the panel talks to the
    // hung relay: the figure of the closing note.
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer beat;
    beat.setInterval(5);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    ASSERT_NO_FATAL_FAILURE(StartRemotePanel(hung.Port()));
    clock.start();
    beat.start();

    ASSERT_TRUE(Becomes([&] { return Ticker(); }, QStringLiteral("Laser not responding!"), 15000));
    // The window still takes the operator's keys: F7 shows the Messages log.
    QTest::keyClick(&Window(), Qt::Key_F7);
    EXPECT_TRUE(Eventually([&] { return Window().Messages()->isVisible(); }));
    // A few more reconnection rounds against the hung relay.
    const qint64 until = clock.elapsed() + 6000;
    ASSERT_TRUE(Eventually([&] { return clock.elapsed() > until; }, 10000));
    beat.stop();
    EXPECT_TRUE(tee_.Has("Remote: call " + At(hung.Port()) + ": timed out"));
    std::printf("[figure] longest user-interface stall against a hung relay: %lld ms\n",
                static_cast<long long>(longest));
    RecordProperty("longest_stall_ms", static_cast<int>(longest));
}

TEST_F(RemoteEndToEnd, RelayServesOnlyTheHostsItAllows) {
    StartHead({});
    ASSERT_TRUE(Head().Started());
    ASSERT_NO_FATAL_FAILURE(StartRelay());
    rpc::RelayArguments args;
    args.address = {127, 0, 0, 2};
    args.number = 1000;
    args.name = "Zorb";
    // From a host not allowed: turned away as it connects. Then from an allowed one asking to
    // be called back at one that is not: refused, so the relay reaches no third host.
    const std::string relay = At(relayPort_.Port());
    for (const auto& [from, refusal] :
         {std::pair<std::string, std::string>{"127.0.0.2", relay + ": Connection reset by peer"},
          std::pair<std::string, std::string>{
              "127.0.0.1", "call " + relay + ": fault 0x00000005 access denied"}}) {
        rpc::CallTarget target{"127.0.0.1", relayPort_.Port(), from, 2000, 2000};
        const std::string error =
            rpc::CallProcedure(target, rpc::kRelayInterface, rpc::op::kRelayAttach,
                               rpc::EncodeRelayAttach(args))
                .error;
        EXPECT_TRUE(testing::EndsWith(error, refusal)) << from << ": " << error;
    }
    args.text = "?STAT\r";
    rpc::CallTarget allowed{"127.0.0.1", relayPort_.Port(), {}, 2000, 2000};
    EXPECT_EQ(rpc::CallProcedure(allowed, rpc::kRelayInterface, rpc::op::kRelaySend,
                                 rpc::EncodeRelaySend(args))
                  .error,
              "call " + relay + ": fault 0x00000005 access denied")
        << "a send without an attach";
    EXPECT_EQ(Head().CountReceived("?STAT"), 0);
}

TEST_F(RemoteEndToEnd, ChoosingRemoteAsksAndCancellingLeavesTheLinkClosedUntilAnotherPort) {
    // Nothing should reach a relay; were it to, it would find the held port, not the relay's usual
    // one.
    UseRelayPorts(relayPort_.Port());
    StartOnline();
    // The operator types "Remote": the dialog asks before the head is let go on its port.
    bool asked = false;
    // The dialog runs its own event loop, so it is looked for on a timer that fires inside it.
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<CRemoteDlg*>(QApplication::activeModalWidget())) {
            answer.stop();
            asked = true;
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
    });
    answer.start();
    Window().PortBox()->setEditText(QStringLiteral("Remote"));
    QTest::keyClick(Window().PortBox(), Qt::Key_Return);
    ASSERT_TRUE(Eventually([&] { return asked; }, 15000));
    EXPECT_TRUE(Eventually([&] { return !Window().Session().Link().IsOpen(); }));
    EXPECT_FALSE(ThroughRelay());
    EXPECT_FALSE(Window().Session().IsOnline());

    // Then the head's own port again: the serial line opens and the panel goes online.
    Window().PortBox()->setEditText(QString::fromStdString(Head().Link()));
    QTest::keyClick(Window().PortBox(), Qt::Key_Return);
    EXPECT_TRUE(Eventually([&] { return Online(); }, 15000)) << Ticker().toStdString();
    EXPECT_FALSE(ThroughRelay());
}

}  // namespace
}  // namespace korva
