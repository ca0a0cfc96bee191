// The whole program with simulated heads and the alarms' real boundaries: a private session bus
// with the tests' own notification service (one notification per fault, closed on
// acknowledgement; no service, no bus or a silent one leave the panel polling and are said once)
// and the alarm command as a real program (raised and cleared with the head and the text as
// plain arguments, a hanging one killed at its limit while the heads are polled).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "alarms/AlarmCenter.h"
#include "alarms/AlarmCommand.h"
#include "alarms/AlarmSettings.h"
#include "alarms/AlarmsDlg.h"
#include "alarms/DesktopNotifier.h"
#include "app/ControlApp.h"
#include "app/MainDlg.h"
#include "fleet/HeadTile.h"
#include "fleet/HeadsOverview.h"
#include "head/Head.h"
#include "tests/alarms/PrivateBus.h"
#include "tests/support/PanelWindowTest.h"
#include "tests/support/QtWait.h"
#include "tests/support/SimulatedHead.h"
#include "trends/TrendTime.h"

namespace korva {
namespace {

using testing::Eventually;

class AlarmsEndToEnd : public testing::PanelWindowTest {
protected:
    void SetUp() override {
        PanelWindowTest::SetUp();
        const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        savedAddress_ = address ? address : "";
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    void TearDown() override {
        if (app_ && !app_->Finished()) {
            app_->QuitAll();
            EXPECT_TRUE(Eventually([&] { return app_->Finished(); }, 10000));
        }
        app_.reset();
        if (!savedAddress_.empty()) ::setenv("DBUS_SESSION_BUS_ADDRESS", savedAddress_.c_str(), 1);
        PanelWindowTest::TearDown();
    }
    std::unique_ptr<testing::SimulatedHead> StartHead(const char* file,
                                                      std::vector<std::string> options) {
        auto head = std::make_unique<testing::SimulatedHead>(dir_.path().toStdString(),
                                                             std::move(options), file);
        EXPECT_TRUE(head->Started());
        return head;
    }
    void StartApp(StartOptions options, int commandLimitMs = 0) {
        app_ = std::make_unique<CControlApp>(std::move(options));
        if (commandLimitMs > 0) app_->Alarms()->Command()->SetTimeLimitMs(commandLimitMs);
        int status = 0;
        ASSERT_TRUE(app_->Start(status));
        // Every line of every head's Messages log from here on, not only the last ones the
        // window keeps (the heads are made as the program starts; no alarm comes before they
        // have reported).
        for (Head* head : app_->Heads()) {
            const std::string name = head->Name();
            head->Log().AddListener(
                [this, name](const std::string& line) { logged_.emplace_back(name, line); });
        }
    }
    Head* HeadNamed(const std::string& name) const {
        for (Head* head : app_->Heads())
            if (head->Name() == name) return head;
        return nullptr;
    }
    // The head's Messages log lines that contain `part`.
    int LogLines(const std::string& name, const std::string& part) const {
        return static_cast<int>(
            std::count_if(logged_.begin(), logged_.end(), [&](const auto& entry) {
                return entry.first == name && entry.second.find(part) != std::string::npos;
            }));
    }
    // The alarm command: writes each call (its arguments, then the four variables) to a file
    // of its own, NUL-separated, in `calls`.
    QString WriteCommand(const QString& body) {
        const QString path = dir_.path() + QStringLiteral("/alarm-command");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.write(body.toUtf8());
        file.close();
        ::chmod(QFile::encodeName(path).constData(), 0755);
        QDir().mkpath(dir_.path() + QStringLiteral("/calls"));
        return path;
    }
    QString RecordingCommand() {
        return WriteCommand(
            QStringLiteral("f=$(mktemp \"%1/calls/.call.XXXXXX\")\n"
                           "printf '%s\\0' \"$@\" \"$KORVA_ALARM_EVENT\" \"$KORVA_ALARM_HEAD\" "
                           "\"$KORVA_ALARM_TEXT\" \"$KORVA_ALARM_TIME\" > \"$f\"\n"
                           "mv \"$f\" \"%1/calls/call.$(date +%s%N)\"\n")
                .arg(dir_.path()));
    }
    std::vector<std::vector<std::string>> CommandCalls() const {
        std::vector<std::vector<std::string>> calls;
        QDir dir(dir_.path() + QStringLiteral("/calls"));
        for (const QString& name :
             dir.entryList({QStringLiteral("call.*")}, QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly)) continue;
            std::vector<std::string> fields;
            for (const QByteArray& field : file.readAll().split('\0'))
                fields.push_back(field.toStdString());
            if (!fields.empty() && fields.back().empty()) fields.pop_back();
            calls.push_back(fields);
        }
        return calls;
    }

    std::string savedAddress_;
    std::vector<std::pair<std::string, std::string>> logged_;  // head, line
    std::unique_ptr<CControlApp> app_;
};

TEST_F(AlarmsEndToEnd, AFaultGivesOneNotificationAndAcknowledgingClosesIt) {
    testing::PrivateBus bus;
    ASSERT_TRUE(bus.Ready());
    bus.UseForThisProcess();
    auto left =
        StartHead("left", {"--fault", "DI=0002", "--unasked-errors", "--error-period", "1"});
    auto right = StartHead("right", {"--start-mode", "SL"});
    StartOptions options;
    options.heads = {{"Stage left", left->Link()}, {"Stage right", right->Link()}};
    QTemporaryDir state;
    ASSERT_TRUE(state.isValid());
    options.auditFile = state.filePath(QStringLiteral("audit.jsonl"));
    StartApp(options);

    ASSERT_TRUE(Eventually([&] { return bus.CallsNamed("Notify").size() == 1; }, 20000))
        << LogLines("Stage left", "Desktop notifications") << " lines about the service";
    const auto notify = bus.CallsNamed("Notify").front();
    ASSERT_EQ(notify.size(), 6u);
    EXPECT_EQ(notify[2], "KORVA Control Deluxe");
    EXPECT_EQ(notify[3], "Stage left: Diode: no current");
    EXPECT_EQ(notify[5], "2");  // critical
    // The head goes on reporting its fault every second: still one notification.
    const int reported = left->CountSent("?ERROR");
    ASSERT_TRUE(Eventually([&] { return left->CountSent("?ERROR") >= reported + 3; }, 10000));
    EXPECT_EQ(bus.CallsNamed("Notify").size(), 1u);

    // The faulty head's tile says so; the other's does not.
    ASSERT_NE(app_->Overview(), nullptr);
    app_->Overview()->RefreshNow();
    for (CHeadTile* tile : app_->Overview()->Tiles()) {
        if (tile->ShownHead().Name() == "Stage left") {
            EXPECT_EQ(tile->Look().alarms, std::vector<std::string>{"Diode: no current"});
            EXPECT_TRUE(tile->accessibleName().contains(QStringLiteral("alarm: Diode: no current")))
                << tile->accessibleName().toStdString();
        } else {
            EXPECT_TRUE(tile->Look().alarms.empty());
        }
    }

    // F9 in the Heads window opens the Alarms window; Acknowledge on the row closes the
    // notification the service gave.
    app_->Overview()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app_->Overview()));
    QTest::keyClick(app_->Overview(), Qt::Key_F9);
    CAlarmsDlg* alarms = app_->Alarms()->Window();
    ASSERT_NE(alarms, nullptr);
    EXPECT_TRUE(alarms->isVisible());
    QTableWidget* table = alarms->Table();
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("Stage left"));
    EXPECT_EQ(table->item(0, 2)->text(), QStringLiteral("Diode: no current"));
    EXPECT_EQ(table->item(0, 3)->text(), QStringLiteral("active"));
    table->selectRow(0);
    QTest::mouseClick(alarms->AcknowledgeButton(), Qt::LeftButton);
    ASSERT_TRUE(Eventually([&] { return !bus.CallsNamed("CloseNotification").empty(); }, 5000));
    EXPECT_EQ(bus.CallsNamed("CloseNotification").front()[1], notify[1]);
    EXPECT_EQ(table->item(0, 3)->text(), QStringLiteral("acknowledged"));
    EXPECT_EQ(bus.CallsNamed("Notify").size(), 1u);

    // The raise and the acknowledgement are in the audit trail, in that order.
    QFile audit(options.auditFile);
    ASSERT_TRUE(audit.open(QIODevice::ReadOnly));
    std::vector<std::string> alarmLines;
    for (const QByteArray& line : audit.readAll().split('\n')) {
        const QJsonObject record = QJsonDocument::fromJson(line).object();
        if (record.value(QStringLiteral("alarm")).toString() != QStringLiteral("Diode: no current"))
            continue;
        EXPECT_EQ(record.value(QStringLiteral("head")).toString(), QStringLiteral("Stage left"));
        alarmLines.push_back((record.value(QStringLiteral("action")).toString() + QLatin1Char(' ') +
                              record.value(QStringLiteral("change")).toString())
                                 .toStdString());
    }
    EXPECT_EQ(alarmLines, (std::vector<std::string>{"alarm raised", "acknowledge acknowledged"}));
}

struct Unavailable {
    const char* name;
    std::vector<std::string> serverOptions;
    bool bus;
    const char* said;
};

class AlarmsWithoutService : public AlarmsEndToEnd,
                             public ::testing::WithParamInterface<Unavailable> {};

TEST_P(AlarmsWithoutService, ThePanelPollsOnAndSaysItOnce) {
    std::unique_ptr<testing::PrivateBus> bus;
    if (GetParam().bus) {
        bus = std::make_unique<testing::PrivateBus>(GetParam().serverOptions);
        ASSERT_TRUE(bus->Ready());
        bus->UseForThisProcess();
    }
    auto one = StartHead("one", {"--fault", "DI=0002", "--unasked-errors", "--error-period", "1"});
    auto two = StartHead("two", {"--fault", "HS=0200", "--unasked-errors", "--error-period", "1"});
    StartOptions options;
    options.heads = {{"one", one->Link()}, {"two", two->Link()}};
    // The event loop runs all along: a timer keeps counting while the panel waits for the bus.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    StartApp(options);

    const auto said = [&] {
        return LogLines("one", GetParam().said) + LogLines("two", GetParam().said);
    };
    int ticksAtCall = -1;
    ASSERT_TRUE(Eventually(
        [&] {
            if (ticksAtCall < 0 && bus && !bus->CallsNamed("Notify").empty()) ticksAtCall = ticks;
            return said() > 0;
        },
        20000))
        << "nothing said in the Messages logs";
    if (GetParam().serverOptions == std::vector<std::string>{"--no-answer"}) {
        ASSERT_GE(ticksAtCall, 0) << "the service never got the call";
        EXPECT_GT(ticks - ticksAtCall, 10) << "the loop stood still while the service was silent";
    }
    // Both heads' alarms are raised and polled on; the lack is said once.
    ASSERT_TRUE(Eventually([&] {
        return app_->Alarms()->Book().ActiveTexts("one").size() == 1 &&
               app_->Alarms()->Book().ActiveTexts("two").size() == 1;
    }));
    const int polls = one->CountReceived("?STAT") + two->CountReceived("?STAT");
    ASSERT_TRUE(Eventually(
        [&] {
            return one->CountReceived("?STAT") >= polls / 2 + 3 &&
                   two->CountReceived("?STAT") >= polls / 2 + 3;
        },
        10000));
    EXPECT_EQ(said(), 1);
    EXPECT_TRUE(app_->Alarms()->Notifier()->SaidUnavailable());
    EXPECT_EQ(HeadNamed("one")->StateLine(), "online");
    EXPECT_EQ(HeadNamed("two")->StateLine(), "online");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AlarmsWithoutService,
    ::testing::Values(
        Unavailable{"NoServiceOnTheBus", {"--no-name"}, true, "no notification service"},
        Unavailable{"NoBusAtAll", {}, false, "no session bus"},
        Unavailable{"ServiceThatNeverAnswers", {"--no-answer"}, true, "did not answer within 1 s"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AlarmsEndToEnd, TheAlarmCommandGetsRaisedAndClearedAsPlainArguments) {
    const QString command = RecordingCommand();
    auto sim = StartHead("head", {"--start-mode", "SL"});  // diode 24.5 °C
    // A name with everything a shell would act on.
    const std::string name = "Stage \"left\"; $(touch PWNED) 'x' `touch PWNED2`";
    WriteAlarmLimits(name, {20.0f, 45.0f, 35.0f});
    StartOptions options;
    options.heads = {{name, sim->Link()}};
    options.alarmCommand = command;
    StartApp(options);

    ASSERT_TRUE(Eventually([&] { return CommandCalls().size() == 1; }, 20000));
    // Limits edited: cleared at once, as the reading is below the new one.
    app_->Alarms()->ApplyLimits(name, {40.0f, 45.0f, 35.0f});
    ASSERT_TRUE(Eventually([&] { return CommandCalls().size() == 2; }, 10000));
    const std::string text = "Diode temperature above 20 \u00B0C";  // UTF-8 for the program
    const auto calls = CommandCalls();
    const char* words[] = {"raised", "cleared"};
    for (int i = 0; i < 2; ++i) {
        const auto& call = calls[static_cast<std::size_t>(i)];
        ASSERT_EQ(call.size(), 8u);
        EXPECT_EQ(call[0], words[i]);
        EXPECT_EQ(call[1], name);
        EXPECT_EQ(call[2], text);
        const auto time = ParseIsoTime(call[3]);
        ASSERT_TRUE(time.has_value()) << call[3];
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        EXPECT_LT(std::abs(now - *time), 60000);
        // The same in the environment.
        EXPECT_EQ(std::vector<std::string>(call.begin() + 4, call.end()),
                  std::vector<std::string>(call.begin(), call.begin() + 4));
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral("PWNED")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("PWNED2")));
    EXPECT_FALSE(QFile::exists(dir_.path() + QStringLiteral("/calls/PWNED")));
    // No exit status to report: nothing logged about the command.
    EXPECT_EQ(LogLines(name, "Alarm command"), 0);
    EXPECT_EQ(LogLines(name, "Alarm raised: Diode temperature above 20"), 1);
}

TEST_F(AlarmsEndToEnd, AHangingCommandIsEndedAtItsLimitWhileTheHeadIsPolled) {
    // Each call writes its process id and then hangs.
    const QString command = WriteCommand(
        QStringLiteral("echo $$ > \"%1/calls/pid.$$\"\nexec sleep 600\n").arg(dir_.path()));
    auto sim = StartHead("head", {"--start-mode", "SL"});
    WriteAlarmLimits("head", {20.0f, 45.0f, 35.0f});
    StartOptions options;
    options.heads = {{"head", sim->Link()}};
    options.alarmCommand = command;
    StartApp(options, 2000);
    CAlarmCommand* runner = app_->Alarms()->Command();

    ASSERT_TRUE(Eventually([&] { return runner->Running() == 1; }, 20000));
    // Five more alarms at once: four run, the rest wait their turn.
    for (int i = 0; i < 5; ++i)
        app_->Alarms()->Book().Raise("head", "extra " + std::to_string(i), false);
    EXPECT_EQ(runner->Running(), CAlarmCommand::kMaxRunning);
    EXPECT_EQ(runner->Waiting(), 2u);
    const int polls = sim->CountReceived("?STAT");
    ASSERT_TRUE(
        Eventually([&] { return LogLines("head", "ran past 2 s and was ended") == 6; }, 20000));
    ASSERT_TRUE(Eventually([&] { return runner->Running() == 0; }));
    EXPECT_GE(sim->CountReceived("?STAT"), polls + 2);
    EXPECT_EQ(HeadNamed("head")->StateLine(), "online");
    // Every one of them is gone.
    QDir dir(dir_.path() + QStringLiteral("/calls"));
    const QStringList pids = dir.entryList({QStringLiteral("pid.*")}, QDir::Files);
    EXPECT_EQ(pids.size(), 6);
    for (const QString& file : pids) {
        const pid_t pid = file.mid(4).toInt();
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(Eventually([&] { return ::kill(pid, 0) != 0; })) << pid;
    }
}

TEST_F(AlarmsEndToEnd, RunWithTheKeySwitchOffAndTheInterlockOpenIsAnAlarmEach) {
    auto sim = StartHead("head", {"--start-mode", "RN", "--key-off", "--interlock-off"});
    StartOptions options;
    options.heads = {{"Ceiling", sim->Link()}};
    StartApp(options);
    ASSERT_TRUE(Eventually(
        [&] { return app_->Alarms()->Book().ActiveTexts("Ceiling").size() == 2; }, 20000));
    EXPECT_EQ(app_->Alarms()->Book().ActiveTexts("Ceiling"),
              (std::vector<std::string>{kKeySwitchText, kInterlockText}));
    for (const AlarmRow& row : app_->Alarms()->Book().Rows()) EXPECT_FALSE(row.critical);
    // Nothing else about this head: its temperatures are within the limits.
    const int polls = sim->CountReceived("?STAT");
    ASSERT_TRUE(Eventually([&] { return sim->CountReceived("?STAT") >= polls + 2; }, 10000));
    EXPECT_EQ(app_->Alarms()->Book().Rows().size(), 2u);

    // One head: its own window's Program -> Alarms (F9) opens the Alarms window.
    CMainDlg* window = app_->WindowOf(*HeadNamed("Ceiling"));
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_F9);
    ASSERT_NE(app_->Alarms()->Window(), nullptr);
    EXPECT_TRUE(app_->Alarms()->Window()->isVisible());
    EXPECT_EQ(app_->Alarms()->Window()->Table()->rowCount(), 2);
}

TEST_F(AlarmsEndToEnd, AHeadSilentForTenSecondsIsNotifiedAndClearedWhenItAnswers) {
    testing::PrivateBus bus;
    ASSERT_TRUE(bus.Ready());
    bus.UseForThisProcess();
    auto quiet =
        StartHead("quiet", {"--start-mode", "SL", "--silent-after", "3", "--silent-for", "16"});
    auto other = StartHead("other", {"--start-mode", "SL"});
    StartOptions options;
    options.heads = {{"quiet", quiet->Link()}, {"other", other->Link()}};
    StartApp(options);
    ASSERT_TRUE(Eventually(
        [&] { return HeadNamed("quiet")->StateLine() == "Laser not responding!"; }, 20000));
    // Raised by the watch's own timer: nothing else about the head changes by then.
    ASSERT_TRUE(Eventually([&] { return !bus.CallsNamed("Notify").empty(); }, 15000));
    const auto notify = bus.CallsNamed("Notify").front();
    EXPECT_EQ(notify[3], "quiet: Laser not responding!");
    EXPECT_EQ(notify[5], "2");
    EXPECT_EQ(LogLines("quiet", "Alarm raised: Laser not responding!"), 1);
    EXPECT_EQ(LogLines("other", "Alarm"), 0);
    // It answers again: cleared, and nothing more for the desktop.
    ASSERT_TRUE(Eventually(
        [&] { return LogLines("quiet", "Alarm cleared: Laser not responding!") == 1; }, 30000));
    EXPECT_EQ(HeadNamed("quiet")->StateLine(), "online");
    EXPECT_TRUE(app_->Alarms()->Book().ActiveTexts("quiet").empty());
    EXPECT_EQ(bus.CallsNamed("Notify").size(), 1u);
}

}  // namespace
}  // namespace korva
