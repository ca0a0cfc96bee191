// korva-bench-mqtt: what publishing to an MQTT broker costs the panel. N simulated heads whose
// readings wander (korva-headsim --drift, so every poll changes every head's state and each
// head publishes at the poll rate) in one panel (offscreen), measured at rest without a
// publisher and with one attached to the same running heads (a local mosquitto on a port the
// system hands out, read by mosquitto_sub so the broker forwards every message), in turns:
// without, with, three times over. One panel serves every turn, because the phases of its
// heads' polls decide how often its event loop wakes, and a panel started afresh for each turn
// drew new phases and with them a difference as large as the goal. The CPU is that of every
// thread of the panel's process (schedstat nanoseconds), the broker's network thread included.
//   goal: the panel with the broker costs at most 0.05 % of a core more than without
// Also printed: the wake-ups a second of each, and the state messages a second the subscriber
// received. Exit status 1 when the goal is missed.
// Run: build/bench/mqtt/korva-bench-mqtt [N (32)] [seconds a turn (30)] [pairs of turns (3)]
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/ControlApp.h"
#include "bench/heads/HeadFleet.h"
#include "bench/heads/ProcessCost.h"
#include "head/Head.h"
#include "mqtt/MqttPublisher.h"
#include "mqtt/MqttSetup.h"
#include "platform/Ask.h"

extern char** environ;

namespace {

using korva::CControlApp;

constexpr int kOnlineWaitMs = 60000;
constexpr int kSettleMs = 5000;
constexpr double kGoalPercent = 0.05;

void RunFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

template <typename Done>
bool RunUntil(Done done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() >= timeoutMs) return false;
        RunFor(10);
    }
    return true;
}

pid_t Spawn(const std::vector<std::string>& args, const std::string& out) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void End(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

// A port the system hands out, given up just before the broker takes it.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length);
    ::close(fd);
    return ntohs(at.sin_port);
}

bool Accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<std::uint16_t>(port));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
    ::close(fd);
    return ok;
}

long CountLines(const std::string& path) {
    std::ifstream in(path);
    long lines = 0;
    std::string line;
    while (std::getline(in, line)) ++lines;
    return lines;
}

struct Turn {
    double cpuPercent = 0;
    double wakeups = 0;
    std::string detail;
};

Turn MeasureTurn(int seconds) {
    Turn turn;
    const auto before = korva::bench::SampleTasks();
    RunFor(seconds * 1000);
    const auto costs = korva::bench::CostBetween(before, korva::bench::SampleTasks());
    const korva::bench::TaskCost total = korva::bench::TotalCost(costs);
    turn.cpuPercent = 100.0 * static_cast<double>(total.cpuNs) / 1e9 / seconds;
    turn.wakeups = static_cast<double>(total.switches) / seconds;
    turn.detail = korva::bench::DescribeCosts(costs, seconds);
    return turn;
}

// A publisher attached to the running panel's heads, as the panel attaches its own.
std::unique_ptr<korva::CMqttPublisher> Attach(CControlApp& app, const std::string& url) {
    korva::MqttChoice choice;
    choice.url = url;
    choice.prefix = "bench/panel";
    korva::MqttOptions options;
    std::string problem;
    if (!korva::ResolveMqtt(choice, nullptr, "bench", options, &problem)) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return nullptr;
    }
    auto publisher = std::make_unique<korva::CMqttPublisher>(options);
    if (!publisher->Start(&problem)) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return nullptr;
    }
    for (korva::Head* head : app.Heads()) publisher->AddHead(*head);
    if (!RunUntil([&] { return publisher->Connected(); }, 10000)) {
        std::fprintf(stderr, "the publisher did not connect\n");
        return nullptr;
    }
    return publisher;
}

void QuietPlatform(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtDebugMsg || text.contains(QLatin1String("does not support"))) return;
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

}  // namespace

int main(int argc, char** argv) {
    const int heads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 32;
    const int seconds = argc > 2 ? std::max(5, std::atoi(argv[2])) : 30;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    QTemporaryDir work;
    const std::string dir = work.path().toStdString();
    ::setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler(QuietPlatform);
    QApplication app(argc, argv);
    CControlApp::Prepare(app);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, work.path() + "/config");
    korva::SetAskHandler([](const korva::AskRequest&) { return korva::AskAnswer::Ok; });

    const int port = FreePort();
    {
        std::ofstream conf(dir + "/mosquitto.conf");
        conf << "listener " << port << " 127.0.0.1\nallow_anonymous true\n";
        if (::geteuid() == 0) conf << "user root\n";
    }
    const pid_t broker =
        Spawn({"/usr/sbin/mosquitto", "-c", dir + "/mosquitto.conf"}, dir + "/broker.log");
    if (!RunUntil([&] { return Accepts(port); }, 10000)) {
        std::fprintf(stderr, "mosquitto did not start\n");
        End(broker);
        return 1;
    }
    const std::string received = dir + "/received.txt";
    const pid_t subscriber =
        Spawn({"/usr/bin/stdbuf", "-oL", "/usr/bin/mosquitto_sub", "-h", "127.0.0.1", "-p",
               std::to_string(port), "-t", "bench/panel/heads/+/state"},
              received);

    // The broker and its reader end with the run, however it ends.
    struct Ends {
        pid_t broker, subscriber;
        ~Ends() {
            End(subscriber);
            End(broker);
        }
    } ends{broker, subscriber};

    QDir().mkpath(work.path() + "/heads");
    korva::bench::CHeadFleet fleet(KORVA_HEADSIM_PATH, dir + "/heads");
    for (int i = 1; i <= heads; ++i)
        if (!fleet.Start("h" + std::to_string(i), {"--drift", std::to_string(i)})) return 1;
    if (!fleet.WaitForLinks(10000)) return 1;
    std::printf("korva-bench-mqtt: %d heads, %d s a turn, broker on 127.0.0.1:%d\n", heads, seconds,
                port);

    // One panel for every turn: its heads keep the phases of their polls, which decide how
    // often the event loop wakes, so the turns differ only in the publisher.
    korva::StartOptions options;
    options.heads = fleet.Entries();
    auto panel = std::make_unique<CControlApp>(options);
    int status = 0;
    if (!panel->Start(status)) return 1;
    if (!RunUntil(
            [&] {
                const auto all = panel->Heads();
                return std::all_of(all.begin(), all.end(),
                                   [](korva::Head* h) { return h->State().online; });
            },
            kOnlineWaitMs)) {
        std::fprintf(stderr, "not every head came online\n");
        return 1;
    }
    RunFor(kSettleMs);

    const std::string url = "mqtt://127.0.0.1:" + std::to_string(port);
    double without = 0, with = 0;
    double wakeWithout = 0, wakeWith = 0;
    double statesPerSecond = 0;
    for (int round = 0; round < rounds; ++round) {
        Turn turn = MeasureTurn(seconds);
        std::printf("without a broker: %.3f %% of a core, %.1f wake-ups/s (%s)\n", turn.cpuPercent,
                    turn.wakeups, turn.detail.c_str());
        without += turn.cpuPercent / rounds;
        wakeWithout += turn.wakeups / rounds;

        auto publisher = Attach(*panel, url);
        if (!publisher) return 1;
        RunFor(kSettleMs);
        const long linesBefore = CountLines(received);
        QElapsedTimer clock;
        clock.start();
        turn = MeasureTurn(seconds);
        const double states =
            static_cast<double>(CountLines(received) - linesBefore) / (clock.elapsed() / 1000.0);
        std::printf(
            "with the broker:  %.3f %% of a core, %.1f wake-ups/s, %.1f states/s "
            "received (%s)\n",
            turn.cpuPercent, turn.wakeups, states, turn.detail.c_str());
        with += turn.cpuPercent / rounds;
        wakeWith += turn.wakeups / rounds;
        statesPerSecond += states / rounds;
        publisher->Stop();
        publisher.reset();
        RunFor(kSettleMs);
    }
    panel->QuitAll();
    RunUntil([&] { return panel->Finished(); }, 15000);
    fleet.StopAll();

    const double more = with - without;
    const bool met = more <= kGoalPercent;
    std::printf(
        "%s  publishing %d heads' states (%.1f/s): %+.3f %% of a core (%.3f without, "
        "%.3f with; wake-ups %.1f/s and %.1f/s) (goal: at most +%.2f %%)\n",
        met ? "PASS" : "MISS", heads, statesPerSecond, more, without, with, wakeWithout, wakeWith,
        kGoalPercent);
    return met ? 0 : 1;
}
