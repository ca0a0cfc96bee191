// The trends' costs: repainting the whole Trends window at 800 x 600 with a full day of all five
// readings after a new report (goal: at most 5 ms of CPU, whatever the span), storing one report
// (goal: the same cost however full the store), what a report costs the panel while the window
// is closed, and the store's memory for a day (goal: at most 4 MB).
//   build/bench/korva-bench-trends

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QTest>
#include <string>

#include "trends/TrendPlot.h"
#include "trends/TrendStore.h"
#include "trends/TrendsDlg.h"

namespace {

using korva::CTrendsDlg;
using korva::TrendClock;
using korva::TrendSpan;

constexpr std::int64_t kPoll = 1100;
constexpr int kDayReports = 78546;  // 24 h at 1.1 s
constexpr std::int64_t kStart = 1714652527000;

// A status report whose readings wander a little from one report to the next, with a spike
// now and then, so that every column of a day's plot has a range to draw.
std::string Report(int i) {
    char line[96];
    const int wave = (i / 7) % 40 - 20;
    const int spike = i % 997 == 0 ? 150 : 0;
    std::snprintf(line, sizeof line,
                  "?STAT MD%s KYON ILON PW%03d NT%04.1f DT%04.1f DC%04.1f HT%04.1f ACK",
                  (i / 5000) % 3 == 0 ? "SL" : "RN", 250 + wave / 4, 25.0 + wave / 40.0,
                  24.5 + wave / 30.0 + spike / 10.0, 1.8 + wave / 200.0, 30.5 + wave / 10.0);
    return line;
}

struct DayWindow {
    std::int64_t now = kStart;
    CTrendsDlg dlg{nullptr, TrendClock{[this] { return now; }, [](std::int64_t) { return 0; }}};
    int next = 0;

    explicit DayWindow(int reports) {
        for (; next < reports; ++next) Feed();
    }
    void Feed() {
        now = kStart + next * kPoll;
        dlg.Feed().OnStatusReply(Report(next));
    }
};

// A new report arrives and the whole open window is painted: the reduction of the span for the
// plots' width, five plots, their axes and the time axis.
void RepaintAfterReport(benchmark::State& state, TrendSpan span) {
    DayWindow window(kDayReports);
    CTrendsDlg& dlg = window.dlg;
    dlg.resize(800, 600);
    dlg.show();
    if (!QTest::qWaitForWindowExposed(&dlg)) state.SkipWithError("window not exposed");
    dlg.SpanBox()->setCurrentIndex(static_cast<int>(span));
    QImage screen(dlg.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        ++window.next;
        window.Feed();
        dlg.render(&screen);
    }
    benchmark::DoNotOptimize(screen.constBits());
    state.counters["plot_columns"] =
        korva::CTrendPlot::ColumnsFor(dlg.Plot(korva::Quantity::Nlo)->width());
}
void BM_RepaintDay(benchmark::State& state) {
    RepaintAfterReport(state, TrendSpan::OneDay);
}
void BM_RepaintTenMinutes(benchmark::State& state) {
    RepaintAfterReport(state, TrendSpan::TenMinutes);
}
BENCHMARK(BM_RepaintDay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintTenMinutes)->Unit(benchmark::kMillisecond);

// The day reduced to the plots' 712 columns alone, the part of a repaint that grows with the
// number of reports shown.
void BM_ReduceDay(benchmark::State& state) {
    DayWindow window(kDayReports);
    const korva::TrendStore& store = window.dlg.Feed().Store();
    korva::TrendReduction reduction;
    for (auto _ : state) reduction.Reduce(store, {window.now - 86400000, window.now + 1, 712});
    benchmark::DoNotOptimize(reduction.Maximum(korva::Quantity::Nlo));
}
BENCHMARK(BM_ReduceDay)->Unit(benchmark::kMicrosecond);

// One report stored by the feed of a closed window (read, stamped, stored, window told): at one
// report every 1.1 s this is all the panel pays for the feature while the window is closed.
// "filling" starts empty and stays below the capacity; "full" drops the oldest entry each time:
// the cost must be the same.
void ReportWhileClosed(benchmark::State& state, bool full) {
    DayWindow window(full ? static_cast<int>(korva::TrendStore::kCapacity) : 0);
    const std::string line = Report(1);
    for (auto _ : state) {
        window.now += kPoll;
        window.dlg.Feed().OnStatusReply(line);
    }
    state.counters["stored"] = static_cast<double>(window.dlg.Feed().Store().Size());
}
void BM_ReportWhileClosedFilling(benchmark::State& state) {
    ReportWhileClosed(state, false);
}
void BM_ReportWhileClosedFull(benchmark::State& state) {
    ReportWhileClosed(state, true);
}
constexpr auto kBelowCapacity = static_cast<benchmark::IterationCount>(kDayReports);
BENCHMARK(BM_ReportWhileClosedFilling)->Iterations(kBelowCapacity)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_ReportWhileClosedFull)->Iterations(kBelowCapacity)->Unit(benchmark::kNanosecond);

// Adding an entry to the ring alone, the same two ways.
void StoreAdd(benchmark::State& state, bool full) {
    korva::TrendStore store;
    korva::TrendSample sample;
    if (full)
        for (std::size_t i = 0; i < store.Capacity(); ++i) store.Add(sample);
    for (auto _ : state) {
        ++sample.time;
        store.Add(sample);
    }
    benchmark::DoNotOptimize(store.Newest());
}
void BM_StoreAddFilling(benchmark::State& state) {
    StoreAdd(state, false);
}
void BM_StoreAddFull(benchmark::State& state) {
    StoreAdd(state, true);
}
BENCHMARK(BM_StoreAddFilling)->Iterations(kBelowCapacity)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_StoreAddFull)->Iterations(kBelowCapacity)->Unit(benchmark::kNanosecond);

// The store's memory with a day of reports in it (it is allocated whole at the start).
void BM_StoreBytesForADay(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        DayWindow window(kDayReports);
        bytes = window.dlg.Feed().Store().Bytes();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["store_bytes"] = static_cast<double>(bytes);
    state.counters["capacity_entries"] = static_cast<double>(korva::TrendStore::kCapacity);
    if (bytes > 4000000) state.SkipWithError("the store holds more than 4 MB");
}
BENCHMARK(BM_StoreBytesForADay)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
