// What an alarm costs the panel and how soon the desktop hears of it: on a private session bus
// (dbus-run-session with the tests' own notification service, in a process of its own) alarms
// are raised through a head's rules and the book, notified, acknowledged (the notification
// closed) and cleared, as the panel does it.
//   korva-bench-alarms [alarms]   (default 500)
// Prints the notification latency (raise until the service has answered the Notify, a round
// trip through the bus daemon and the service) and the panel's CPU per alarm, with and without
// the desktop notifications.
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "alarms/AlarmCenter.h"
#include "alarms/DesktopNotifier.h"
#include "tests/alarms/PrivateBus.h"

namespace {

double CpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Runs the event loop, asleep between events (a waiting loop must not count as CPU), until
// `done` or the time is up.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 10000) {
    QElapsedTimer waited;
    waited.start();
    QTimer wake;
    wake.start(20);
    while (!done()) {
        if (waited.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// One alarm's life through a head's rules: the fault comes, is acknowledged, goes.
void OneAlarm(korva::AlarmWatch& watch, korva::AlarmBook& book, int i) {
    korva::AlarmInputs in;
    in.started = in.online = true;
    in.faults = {"Diode: no current " + std::to_string(i)};
    watch.Evaluate(in);
    book.Acknowledge(book.Rows().back().id);
    in.faults.clear();
    watch.Evaluate(in);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int alarms = argc > 1 ? std::max(10, std::atoi(argv[1])) : 500;
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());

    korva::testing::PrivateBus bus({"--quiet"});
    if (!bus.Ready()) {
        std::fprintf(stderr, "korva-bench-alarms: no private session bus\n");
        return 1;
    }
    bus.UseForThisProcess();

    // The rules and the book alone.
    {
        korva::AlarmBook book;
        korva::AlarmWatch watch("bench", book, {}, [] { return std::int64_t{0}; });
        const double start = CpuSeconds();
        for (int i = 0; i < alarms; ++i) OneAlarm(watch, book, i);
        std::printf("CPU per alarm, rules and book only (raise, acknowledge, clear): %.1f us\n",
                    (CpuSeconds() - start) * 1e6 / alarms);
    }

    korva::CAlarmCenter center;
    korva::AlarmBook& book = center.Book();
    korva::AlarmWatch watch("bench", book, {}, [] { return std::int64_t{0}; });
    korva::CDesktopNotifier* notifier = center.Notifier();

    // Latency, one alarm at a time; the first also reaches the bus.
    std::vector<double> latencies;
    for (int i = 0; i < alarms; ++i) {
        QElapsedTimer took;
        took.start();
        const int answered = notifier->Answered();
        korva::AlarmInputs in;
        in.started = in.online = true;
        in.faults = {"Diode: no current " + std::to_string(i)};
        watch.Evaluate(in);
        if (!WaitFor([&] { return notifier->Answered() > answered; })) {
            std::fprintf(stderr, "korva-bench-alarms: the service did not answer%s\n",
                         notifier->SaidUnavailable() ? " (it is not there)" : "");
            return 1;
        }
        latencies.push_back(static_cast<double>(took.nsecsElapsed()) / 1e6);
        book.Acknowledge(book.Rows().back().id);
        in.faults.clear();
        watch.Evaluate(in);
    }
    const double first = latencies.front();
    latencies.erase(latencies.begin());
    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double q) {
        return latencies[std::min(
            latencies.size() - 1,
            static_cast<std::size_t>(q * static_cast<double>(latencies.size())))];
    };
    std::printf(
        "notification latency (raise to the service's answer), %d alarms: first %.2f ms "
        "(connecting), median %.2f ms, p99 %.2f ms, max %.2f ms\n",
        alarms, first, at(0.5), at(0.99), latencies.back());

    // CPU per alarm with notifications, the alarms coming back to back.
    const int before = notifier->Answered();
    const double start = CpuSeconds();
    for (int i = 0; i < alarms; ++i) OneAlarm(watch, book, alarms + i);
    if (!WaitFor([&] { return notifier->Answered() >= before + alarms; }, 30000)) {
        std::fprintf(stderr, "korva-bench-alarms: not every notification was answered\n");
        return 1;
    }
    // The closing calls' answers too.
    WaitFor([] { return false; }, 300);
    std::printf(
        "CPU per alarm with its notification (raise, Notify, acknowledge, "
        "CloseNotification, clear): %.1f us\n",
        (CpuSeconds() - start) * 1e6 / alarms);
    std::printf("the service answered %d notifications\n", notifier->Answered());
    return 0;
}
