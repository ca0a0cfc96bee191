// The real panel publishing to a real mosquitto broker that the test starts on a port of its
// own, read with mosquitto_sub: each head's retained state is what its simulated head reported,
// the panel's presence ("online", "offline" at Ctrl+Q, the broker's last will when the panel is
// killed), a password and TLS accepted and a wrong password reported, a broker away for 10 s
// (the state resumes within the backoff, queued alarms arrive once, the event loop stays on
// time), a broker that stops reading (the panel's memory stays bounded), and the program's
// refusal of a broker it cannot use.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/ControlApp.h"
#include "fleet/HeadsOverview.h"
#include "head/Head.h"
#include "mqtt/MqttPublisher.h"
#include "platform/QtHead.h"
#include "tests/mqtt/MqttBroker.h"
#include "tests/support/PanelWindowTest.h"
#include "tests/support/ProgramTest.h"
#include "tests/support/QtWait.h"
#include "tests/support/SentStatusReports.h"
#include "tests/support/SimulatedHead.h"

namespace korva {
namespace {

using testing::Eventually;
using testing::MosquittoBroker;
using testing::Received;
using testing::SimulatedHead;
using testing::Subscriber;

const std::string kPrefix = "test/panel";

std::string StateTopic(const std::string& level) {
    return kPrefix + "/heads/" + level + "/state";
}

// A program run to its end (openssl, mosquitto_passwd).
bool RunToEnd(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

class MqttEndToEnd : public testing::PanelWindowTest {
protected:
    void TearDown() override {
        app_.reset();
        PanelWindowTest::TearDown();
    }
    std::string Dir() const { return dir_.path().toStdString(); }
    std::unique_ptr<SimulatedHead> StartHead(const char* name, std::vector<std::string> options) {
        auto head = std::make_unique<SimulatedHead>(Dir(), std::move(options), name);
        EXPECT_TRUE(head->Started());
        return head;
    }
    // The panel in this process, running the heads and publishing to `url`.
    ::testing::AssertionResult StartPanel(std::vector<HeadEntry> heads, const std::string& url,
                                          MqttChoice choice = {}) {
        StartOptions options;
        options.heads = std::move(heads);
        options.mqtt = choice;
        options.mqtt.url = url;
        if (options.mqtt.prefix.empty()) options.mqtt.prefix = kPrefix;
        app_ = std::make_unique<CControlApp>(options);
        int status = 0;
        if (!app_->Start(status)) return ::testing::AssertionFailure() << "status " << status;
        if (!app_->Mqtt()) return ::testing::AssertionFailure() << "no broker";
        return ::testing::AssertionSuccess();
    }
    std::string Url(const MosquittoBroker& broker, const char* scheme = "mqtt://",
                    const char* user = "") const {
        return std::string(scheme) + user + "127.0.0.1:" + broker.PortText();
    }
    QString StatusLine() const { return app_->Overview()->StatusLine()->text(); }
    bool LogHas(const std::string& text) const {
        for (Head* head : app_->Heads())
            for (const std::string& line : head->Log().Lines())
                if (line.find(text) != std::string::npos) return true;
        return false;
    }

    std::unique_ptr<CControlApp> app_;
};

// The mode word the panel gives the head's letters.
std::string ModeWord(const std::string& letters) {
    static const std::map<std::string, std::string> kWords{
        {"OF", "OFF"}, {"SB", "TEST"}, {"SL", "READY"}, {"RN", "RUN"}, {"TC", "ADJUSTING"}};
    const auto it = kWords.find(letters);
    return it == kWords.end() ? "Error" : it->second;
}

void ExpectStateIsReport(const QJsonObject& state, const testing::SentStatus& sent,
                         const std::string& name) {
    SCOPED_TRACE(name);
    EXPECT_EQ(state.value("mode").toString().toStdString(), ModeWord(sent.mode));
    const std::pair<const char*, double> readings[] = {{"power_w", sent.power},
                                                       {"diode_current_a", sent.current},
                                                       {"diode_temp_c", sent.diodeTemp},
                                                       {"heat_sink_c", sent.heatSink},
                                                       {"nlo_c", sent.nlo}};
    for (const auto& [field, value] : readings) {
        ASSERT_TRUE(state.value(field).isDouble()) << field;
        EXPECT_NEAR(state.value(field).toDouble(), value, 1e-4) << field;
    }
}

TEST_F(MqttEndToEnd, EachHeadsRetainedStateIsWhatItReportedAndCtrlQSaysOffline) {
    MosquittoBroker broker(Dir());
    ASSERT_TRUE(broker.Start());
    auto left = StartHead("left", {"--start-mode", "RN", "--fault", "DI=0002", "--unasked-errors",
                                   "--error-period", "1"});
    auto ceiling = StartHead("ceiling", {"--start-mode", "SL"});
    Subscriber live(broker, kPrefix + "/#");
    // "ceiling/2": a name with the topic separator in it is one level all the same.
    ASSERT_TRUE(
        StartPanel({{"Stage left", left->Link()}, {"ceiling/2", ceiling->Link()}}, Url(broker)));
    const std::string leftTopic = StateTopic("Stage%20left");
    const std::string ceilingTopic = StateTopic("ceiling%2F2");

    ASSERT_TRUE(Eventually([&] { return StatusLine().contains("Broker: connected"); }, 10000))
        << StatusLine().toStdString();
    const auto ready = [&](const std::string& topic, bool faults) {
        const Received* message = live.Last(topic);
        if (!message) return false;
        const QJsonObject state = message->Json();
        return state.value("online").toBool() && state.value("mode").isString() &&
               state.value("faults").toArray().isEmpty() != faults;
    };
    ASSERT_TRUE(
        Eventually([&] { return ready(leftTopic, true) && ready(ceilingTopic, false); }, 20000));
    ASSERT_NE(live.Last(kPrefix + "/status"), nullptr);
    EXPECT_EQ(live.Last(kPrefix + "/status")->payload, "online");

    // The left head's fault is an alarm of the program's, and the broker hears of it once.
    const std::string alarmTopic = kPrefix + "/heads/Stage%20left/alarm";
    ASSERT_TRUE(Eventually([&] { return live.Last(alarmTopic) != nullptr; }, 20000));
    const QJsonObject alarm = live.Last(alarmTopic)->Json();
    EXPECT_EQ(alarm.value("change").toString(), QStringLiteral("raised"));
    EXPECT_EQ(alarm.value("text").toString(), QStringLiteral("Diode: no current"));
    EXPECT_EQ(alarm.value("head").toString(), QStringLiteral("Stage left"));
    EXPECT_TRUE(alarm.value("critical").toBool());
    EXPECT_FALSE(live.Last(alarmTopic)->retained);

    // A dashboard that comes later reads every head's state from the broker's retained copy,
    // and it is what the head last reported (the simulated heads' readings stay put).
    Subscriber later(broker, kPrefix + "/heads/+/state");
    ASSERT_TRUE(Eventually([&] { return later.Last(leftTopic) && later.Last(ceilingTopic); }));
    for (const auto& [topic, head] :
         {std::pair{leftTopic, left.get()}, std::pair{ceilingTopic, ceiling.get()}}) {
        const Received* retained = later.Last(topic);
        EXPECT_TRUE(retained->retained) << topic;
        const QJsonObject state = retained->Json();
        const auto reports = testing::SentStatusReports(*head);
        ASSERT_FALSE(reports.empty());
        ExpectStateIsReport(state, reports.back(), topic);
        EXPECT_EQ(state.value("state").toString(), QStringLiteral("online"));
        EXPECT_TRUE(state.value("time").toString().endsWith('Z'));
    }
    const QJsonObject leftState = later.Last(leftTopic)->Json();
    // The RUN level is the one the head last answered to "?LEV".
    int level = -1;
    for (const std::string& line : left->Sent())
        if (line.rfind("?LEV L", 0) == 0) level = std::stoi(line.substr(6));
    ASSERT_GE(level, 0) << "the panel asked for the level";
    EXPECT_EQ(leftState.value("level").toInt(-1), level);
    EXPECT_TRUE(leftState.value("faults").toArray().first().toString().startsWith("Diode"));
    EXPECT_TRUE(later.Last(ceilingTopic)->Json().value("level").isNull());

    // Ctrl+Q: every head let go, then the panel says "offline" itself.
    app_->Overview()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app_->Overview()));
    QTest::keyClick(app_->Overview(), Qt::Key_Q, Qt::ControlModifier);
    ASSERT_TRUE(Eventually([&] { return app_->Finished(); }, 10000));
    ASSERT_TRUE(Eventually([&] {
        const Received* status = live.Last(kPrefix + "/status");
        return status && status->payload == "offline";
    }));
    EXPECT_FALSE(live.Last(leftTopic)->Json().value("online").toBool())
        << "a head let go is published offline before the panel goes";
    Subscriber after(broker, kPrefix + "/status");
    ASSERT_TRUE(Eventually([&] { return after.Last(kPrefix + "/status") != nullptr; }));
    EXPECT_TRUE(after.Last(kPrefix + "/status")->retained);
    EXPECT_EQ(after.Last(kPrefix + "/status")->payload, "offline");
}

TEST_F(MqttEndToEnd, APasswordAndTlsAreAcceptedAndAWrongPasswordIsReported) {
    const QString dir = dir_.path();
    const QString ext = dir + "/server.ext";
    std::ofstream(ext.toStdString()) << "subjectAltName=IP:127.0.0.1\n";
    ASSERT_TRUE(RunToEnd(
        "openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", dir + "/ca.key",
                    "-out", dir + "/ca.crt", "-days", "2", "-subj", "/CN=KORVA test CA"}));
    ASSERT_TRUE(
        RunToEnd("openssl", {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", dir + "/server.key",
                             "-out", dir + "/server.csr", "-subj", "/CN=127.0.0.1"}));
    ASSERT_TRUE(RunToEnd("openssl", {"x509", "-req", "-in", dir + "/server.csr", "-CA",
                                     dir + "/ca.crt", "-CAkey", dir + "/ca.key", "-CAcreateserial",
                                     "-out", dir + "/server.crt", "-days", "2", "-extfile", ext}));
    ASSERT_TRUE(RunToEnd("mosquitto_passwd", {"-b", "-c", dir + "/passwd", "panel", "s3cret-pw"}));
    testing::BrokerConfig config;
    config.passwordFile = Dir() + "/passwd";
    config.caFile = Dir() + "/ca.crt";
    config.certFile = Dir() + "/server.crt";
    config.keyFile = Dir() + "/server.key";
    MosquittoBroker broker(Dir(), config);
    ASSERT_TRUE(broker.Start());
    Subscriber live(broker, kPrefix + "/#",
                    {"--cafile", Dir() + "/ca.crt", "-u", "panel", "-P", "s3cret-pw"});

    auto a = StartHead("a", {});
    auto b = StartHead("b", {"--start-mode", "SL"});
    std::ofstream(Dir() + "/good") << "s3cret-pw\n";
    std::ofstream(Dir() + "/bad") << "guessed\n";
    MqttChoice choice;
    choice.caFile = Dir() + "/ca.crt";
    choice.passwordFile = Dir() + "/good";
    ASSERT_TRUE(StartPanel({{"a", a->Link()}, {"b", b->Link()}}, Url(broker, "mqtts://", "panel@"),
                           choice));
    ASSERT_TRUE(Eventually([&] { return StatusLine().contains("Broker: connected"); }, 10000))
        << StatusLine().toStdString();
    ASSERT_TRUE(Eventually([&] {
        const Received* status = live.Last(kPrefix + "/status");
        return status && status->payload == "online" && live.Last(StateTopic("a"));
    }));
    EXPECT_FALSE(LogHas("s3cret-pw")) << "the password is never logged";
    EXPECT_TRUE(LogHas("Broker: connected to mqtts://panel@127.0.0.1:" + broker.PortText()));
    app_.reset();

    // The refused panel publishes under a prefix of its own, so that what the first one still
    // had on its way cannot be taken for it.
    choice.passwordFile = Dir() + "/bad";
    choice.prefix = kPrefix + "/refused";
    ASSERT_TRUE(StartPanel({{"a", a->Link()}, {"b", b->Link()}}, Url(broker, "mqtts://", "panel@"),
                           choice));
    ASSERT_TRUE(Eventually([&] { return StatusLine().contains("not authorised"); }, 10000))
        << StatusLine().toStdString();
    EXPECT_TRUE(StatusLine().contains("reconnecting in")) << StatusLine().toStdString();
    EXPECT_TRUE(LogHas("not authorised"));
    EXPECT_FALSE(LogHas("guessed"));
    for (const Received& message : live.Messages())
        EXPECT_NE(message.topic.rfind(choice.prefix + "/", 0), 0u)
            << "a refused panel publishes nothing: " << message.topic;
}

// How long this thread has waited, runnable, for a processor since it began (the kernel's
// schedstat), in milliseconds; 0 where the kernel does not say.
qint64 WaitedForProcessorMs() {
    std::ifstream stat("/proc/thread-self/schedstat");
    unsigned long long running = 0, waiting = 0;
    if (!(stat >> running >> waiting)) return 0;
    return static_cast<qint64>(waiting / 1000000);
}

TEST_F(MqttEndToEnd, ABrokerAwayForTenSecondsGetsTheLatestStateAndTheQueuedAlarmsOnce) {
    MosquittoBroker broker(Dir());
    ASSERT_TRUE(broker.Start());
    // Readings that wander: every poll changes the state, so a backlog would show.
    auto left = StartHead("left", {"--drift", "7", "--start-mode", "RN"});
    auto right = StartHead("right", {"--drift", "11"});
    // A persistent session: what is published while mosquitto_sub reconnects waits for it.
    Subscriber live(broker, kPrefix + "/#",
                    {"-c", "-i", "korva-test-" + std::to_string(::getpid())});
    ASSERT_TRUE(StartPanel({{"left", left->Link()}, {"right", right->Link()}}, Url(broker)));
    ASSERT_TRUE(Eventually(
        [&] {
            const Received* state = live.Last(StateTopic("left"));
            return state && state->Json().value("online").toBool() &&
                   live.Last(StateTopic("right"));
        },
        20000));

    // The event loop's lateness, probed every 20 ms from now on. What the panel holds it for is
    // the lateness less the time its thread waited for a processor: a machine busy with other
    // tests delays every program, and that says nothing of the panel.
    QElapsedTimer probeClock;
    qint64 lastTick = 0;
    qint64 lastWaitMs = WaitedForProcessorMs();
    qint64 worstLateMs = 0;
    // What the test was doing when the loop was latest, for the failure's message.
    const char* phase = "the broker had stopped";
    const char* worstPhase = phase;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = probeClock.elapsed();
        const qint64 waited = WaitedForProcessorMs();
        const qint64 late = now - lastTick - 20 - (waited - lastWaitMs);
        if (late > worstLateMs) {
            worstLateMs = late;
            worstPhase = phase;
        }
        lastTick = now;
        lastWaitMs = waited;
    });

    broker.Stop();
    probeClock.start();
    probe.start(20);
    ASSERT_TRUE(Eventually([&] { return StatusLine().contains("reconnecting in"); }));
    phase = "the alarms were queued";
    // More alarms than the queue keeps: the oldest five go, and the log says so.
    CMqttPublisher& mqtt = *app_->Mqtt();
    const int kAlarms = static_cast<int>(AlarmQueue::kCapacity) + 5;
    for (int i = 0; i < kAlarms; ++i) {
        AlarmEvent event;
        event.change = i % 2 ? AlarmChange::Cleared : AlarmChange::Raised;
        event.head = "left";
        event.text = "alarm " + std::to_string(i);
        event.time = std::chrono::system_clock::now();
        mqtt.PublishAlarm(event);
    }
    EXPECT_EQ(mqtt.QueuedAlarms(), AlarmQueue::kCapacity);
    phase = "the broker was away";
    // The broker stays away for 10 s (the panel runs on meanwhile).
    ASSERT_TRUE(Eventually([&] { return probeClock.elapsed() >= 10000; }, 11000));

    const std::size_t seenBefore = live.Count();
    // The test's own work on this thread (a config file written on a busy disk, a fork) is not
    // the panel's: the probe pauses for it.
    probe.stop();
    const ::testing::AssertionResult launched = broker.Launch();
    lastTick = probeClock.elapsed();
    lastWaitMs = WaitedForProcessorMs();
    probe.start(20);
    ASSERT_TRUE(launched);
    phase = "the broker was starting";
    ASSERT_TRUE(broker.Accepting());
    phase = "the broker was back";
    QElapsedTimer sinceRestart;
    sinceRestart.start();
    // The panel's waits so far: 1, 2, 4 and 8 s; the attempt after the restart comes at the
    // latest one wait of 8 s later, then everything goes at once.
    const auto freshState = [&](const std::string& topic) {
        const auto& all = live.Messages();
        for (std::size_t i = seenBefore; i < all.size(); ++i)
            if (all[i].topic == topic && !all[i].retained) return true;
        return false;
    };
    ASSERT_TRUE(Eventually(
        [&] { return freshState(StateTopic("left")) && freshState(StateTopic("right")); },
        ReconnectBackoff::kFirst.count() * 8000 + 2000))
        << StatusLine().toStdString();
    EXPECT_LE(sinceRestart.elapsed(), 10000);
    EXPECT_TRUE(StatusLine().contains("Broker: connected")) << StatusLine().toStdString();

    phase = "the alarm after the return went";
    AlarmEvent marker;
    marker.head = "left";
    marker.text = "after the return";
    mqtt.PublishAlarm(marker);
    const std::string alarmTopic = kPrefix + "/heads/left/alarm";
    ASSERT_TRUE(Eventually(
        [&] {
            const Received* last = live.Last(alarmTopic);
            return last && last->Json().value("text").toString() == "after the return";
        },
        20000));
    probe.stop();

    std::vector<std::string> alarms;
    std::map<std::string, int> states;
    const auto& all = live.Messages();
    for (std::size_t i = seenBefore; i < all.size(); ++i) {
        if (all[i].topic == alarmTopic) {
            alarms.push_back(all[i].Json().value("text").toString().toStdString());
        } else if (!all[i].retained && all[i].topic.find("/state") != std::string::npos) {
            ++states[all[i].topic];
        }
    }
    std::vector<std::string> expected;
    for (int i = kAlarms - static_cast<int>(AlarmQueue::kCapacity); i < kAlarms; ++i)
        expected.push_back("alarm " + std::to_string(i));
    expected.push_back("after the return");
    EXPECT_EQ(alarms, expected) << "each queued alarm once, in order, the oldest five dropped";
    // Not the ten seconds of states the heads reported meanwhile: the latest, and what changed
    // while the alarms went out.
    for (const auto& [topic, count] : states) EXPECT_LE(count, 4) << topic;
    EXPECT_TRUE(LogHas("5 alarm messages dropped"));
    EXPECT_LE(worstLateMs, 100) << "the event loop was held, while " << worstPhase;
}

long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
        if (word == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
    return 0;
}

// Accepts one connection, answers its CONNECT with a CONNACK and never reads again.
class DeafBroker {
public:
    DeafBroker() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // A small window, so the panel's side of the line is full soon.
        const int small = 4096;
        ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in at = testing::Loopback(0);
        ::bind(listener_, reinterpret_cast<const sockaddr*>(&at), sizeof at);
        ::listen(listener_, 4);
        socklen_t length = sizeof at;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &length);
        port_ = ntohs(at.sin_port);
        thread_ = std::thread([this] {
            client_ = ::accept(listener_, nullptr, nullptr);
            char connect[512];
            if (client_ >= 0 && ::read(client_, connect, sizeof connect) > 0) {
                const unsigned char connack[] = {0x20, 0x02, 0x00, 0x00};
                accepted_ = ::write(client_, connack, sizeof connack) == sizeof connack;
            }
        });
    }
    ~DeafBroker() {
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
        if (client_ >= 0) ::close(client_);
    }
    std::uint16_t Port() const { return port_; }
    bool Accepted() const { return accepted_; }

private:
    int listener_ = -1;
    int client_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> accepted_{false};
    std::thread thread_;
};

TEST(MqttDeafBroker, ABrokerThatStopsReadingHoldsThePanelToOneMessageAHead) {
    DeafBroker broker;
    std::vector<std::unique_ptr<CQtHead>> heads;
    MqttOptions options;
    options.url.host = "127.0.0.1";
    options.url.port = broker.Port();
    options.prefix = kPrefix;
    CMqttPublisher mqtt(options);
    for (int i = 0; i < 8; ++i) {
        heads.push_back(std::make_unique<CQtHead>("head " + std::to_string(i)));
        mqtt.AddHead(heads.back()->Get());
    }
    std::string problem;
    ASSERT_TRUE(mqtt.Start(&problem)) << problem;
    ASSERT_TRUE(Eventually([&] { return mqtt.Connected() && broker.Accepted(); }));

    // Far more than the line takes: 40,000 states of about 330 bytes (13 MB) and 5000 alarms.
    const long before = ResidentKb();
    for (int round = 0; round < 5000; ++round) {
        mqtt.RepublishAll();
        if (round % 100 == 0) QCoreApplication::processEvents();
    }
    for (int i = 0; i < 5000; ++i) {
        AlarmEvent event;
        event.head = "head 1";
        event.text = std::string(200, 'x') + std::to_string(i);
        mqtt.PublishAlarm(event);
    }
    QCoreApplication::processEvents();
    EXPECT_LE(mqtt.MessagesWithLibrary(), 8 + CMqttPublisher::kAlarmsInFlight);
    EXPECT_EQ(mqtt.QueuedAlarms(), AlarmQueue::kCapacity);
    const long grownKb = ResidentKb() - before;
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed memory in quarantine, so resident memory says nothing here of
    // what the panel holds; the counts above are the bound.
    (void)grownKb;
#else
    EXPECT_LT(grownKb, 3 * 1024) << "resident memory grew by " << grownKb << " kB";
#endif

    // The clean end does not wait long for a broker that never acknowledges.
    QElapsedTimer stopping;
    stopping.start();
    mqtt.Stop();
    EXPECT_LT(stopping.elapsed(), 1500);
}

// The installed program: the last will when it is killed, and a broker it cannot use refused
// at the start with status 1 and the reason.
using MqttProgram = testing::ProgramTest;

TEST_F(MqttProgram, TheBrokersLastWillSpeaksForAKilledPanel) {
    MosquittoBroker broker(dir_.path().toStdString());
    ASSERT_TRUE(broker.Start());
    SimulatedHead head(dir_.path().toStdString(), {}, "head");
    ASSERT_TRUE(head.Started());
    Subscriber live(broker, kPrefix + "/status");
    Start({"--port", QString::fromStdString(head.Link()), "--mqtt",
           QString::fromStdString("mqtt://127.0.0.1:" + broker.PortText()), "--mqtt-prefix",
           QString::fromStdString(kPrefix)});
    ASSERT_TRUE(Eventually(
        [&] {
            const Received* status = live.Last(kPrefix + "/status");
            return status && status->payload == "online";
        },
        15000))
        << StandardError();
    Signal(SIGKILL);
    ASSERT_TRUE(panel_.waitForFinished());
    ASSERT_TRUE(Eventually([&] {
        const Received* status = live.Last(kPrefix + "/status");
        return status && status->payload == "offline";
    }));
}

TEST_F(MqttProgram, ABrokerItCannotUseEndsItWithStatusOneAndTheReason) {
    const QString ca = dir_.filePath("ca.crt");
    std::ofstream(ca.toStdString()) << "-----BEGIN CERTIFICATE-----\n";
    const struct {
        QStringList arguments;
        const char* reason;
    } cases[] = {
        {{"--mqtt", "broker:1883"}, "must begin with mqtt://"},
        {{"--mqtt", "mqtt://127.0.0.1:70000"}, "1 to 65535"},
        {{"--mqtt", "mqtt://panel:pw@127.0.0.1"}, "no password in the broker's address"},
        {{"--mqtt", "mqtt://panel@127.0.0.1", "--mqtt-password-file", "/nonexistent/pw"},
         "cannot read the password file '/nonexistent/pw'"},
        {{"--mqtt", "mqtts://127.0.0.1", "--mqtt-ca", "/nonexistent/ca.crt"},
         "cannot read the CA file '/nonexistent/ca.crt'"},
        {{"--mqtt", "mqtt://127.0.0.1", "--mqtt-prefix", "venue/#"}, "wildcards"},
    };
    for (const auto& c : cases) {
        Start(c.arguments);
        ASSERT_TRUE(panel_.waitForFinished(20000)) << c.reason;
        EXPECT_EQ(panel_.exitCode(), 1) << c.reason;
        const std::string error = StandardError();
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace korva
