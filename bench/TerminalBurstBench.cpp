// How long the terminal page takes to list a burst from the head: the answer to "/EO D" is the
// head's whole error history, 200 lines in one go. Two ways the burst reaches the panel:
//   instant   all 200 lines at once, as a pseudo-terminal (or a USB adapter's buffer) hands them
//             over;
//   9600 Bd   one line after the other at the serial line's own speed (960 bytes per second),
//             and the figure is how far the list lags behind the line's last byte.
// The line is read as the session reads it in terminal mode: whatever is there when the
// descriptor turns readable, every complete line handed to the page at once.
// Run: build/bench/korva-bench-terminal-burst (needs no display; the offscreen platform is used).

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QSocketNotifier>
#include <QTest>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "link/DeviceLink.h"
#include "terminal/TerminalPage.h"
#include "tests/support/PtyPair.h"

namespace {

constexpr int kLines = 200;
constexpr double kLineBytesPerSecond = 960.0;

// Error history lines as the head sends them, each one different so the last is recognisable.
std::vector<std::string> HistoryLines() {
    std::vector<std::string> lines;
    for (int i = 0; i < kLines; ++i) {
        char text[64];
        std::snprintf(text, sizeof text, "EO1 DI%04X TE0000 NL0000 HS0000 RT0000\r", i + 1);
        lines.emplace_back(text);
    }
    return lines;
}

void BM_TerminalBurst(benchmark::State& state) {
    const bool paced = state.range(0) != 0;
    const std::vector<std::string> lines = HistoryLines();
    const QString last = QString::fromStdString(lines.back()).chopped(1);
    double lagMs = 0;
    for (auto _ : state) {
        korva::testing::PtyPair pty;
        korva::CTerminalPage page;
        korva::CDeviceLink link;
        if (!pty.Ok() || !link.Connect(pty.SlavePath())) {
            state.SkipWithError("no pseudo-terminal");
            return;
        }
        page.SetConnected(true);
        QSocketNotifier readable(link.Line().Descriptor(), QSocketNotifier::Read);
        QObject::connect(&readable, &QSocketNotifier::activated, [&] {
            link.ReadAvailable();
            std::string line;
            while (link.TakeReceived(line)) page.ShowLine(line);
        });
        QListWidget* list = page.OutputList();

        std::atomic<qint64> lastByteMs{-1};
        std::atomic<bool> written{true};
        QElapsedTimer clock;
        clock.start();
        std::thread head([&] {
            if (!paced) {
                std::string all;
                for (const std::string& line : lines) all += line;
                written = pty.Send(all);
            } else {
                for (const std::string& line : lines) {
                    if (!pty.Send(line)) written = false;
                    std::this_thread::sleep_for(std::chrono::duration<double>(
                        static_cast<double>(line.size()) / kLineBytesPerSecond));
                }
            }
            lastByteMs = clock.elapsed();
        });
        const bool shown = QTest::qWaitFor(
            [&] { return list->count() > 0 && list->item(list->count() - 1)->text() == last; },
            120000);
        const qint64 shownMs = clock.elapsed();
        head.join();
        if (!written) {
            state.SkipWithError("the pseudo-terminal took less than the burst");
            return;
        }
        if (!shown) {
            state.SkipWithError("the last line never appeared");
            return;
        }
        state.SetIterationTime(static_cast<double>(shownMs) / 1000.0);
        lagMs = static_cast<double>(shownMs - lastByteMs.load());
    }
    state.counters["lag_behind_line_ms"] = lagMs;
    state.counters["lines"] = kLines;
}
BENCHMARK(BM_TerminalBurst)
    ->ArgName("paced_9600")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
