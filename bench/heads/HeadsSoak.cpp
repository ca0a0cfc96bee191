// korva-bench-heads-soak: eight simulated heads in one panel for a given time, each with its own
// misbehaviour, and every interval the panel's resident memory, CPU, the event loop's worst and
// 99th-percentile lateness and, per head, the lines its link completed, handed on and dropped by
// design. At the end the run is judged (exit status 1 when a goal is missed):
//   - the event loop is never more than 100 ms late in any interval;
//   - no head's link loses a line: completed == taken + replaced + dropped + cleared + waiting,
//     at every interval;
//   - resident memory after the settling time grows by less than 1 MiB beyond what the heads'
//     trends take by design (each head's ring of a day's entries is touched as entries come:
//     32 bytes an entry, and a page of a folded entry's extremes), counted from the stores.
// Run: bench/heads-soak.sh [seconds], or
//   korva-bench-heads-soak [--seconds S (1800)] [--interval S (10)] [--settle S (300)]
//                          [--max-lateness-ms MS (100)] [--keep DIR] [--headsim PATH]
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
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/ControlApp.h"
#include "bench/heads/HeadFleet.h"
#include "bench/soak/SoakStats.h"
#include "head/Head.h"
#include "link/DeviceLink.h"
#include "platform/Ask.h"
#include "trends/TrendStore.h"

namespace {

using korva::Head;
using korva::ReceivedLineCounts;
using korva::bench::CHeadFleet;

// The probe timer's period. Each firing records as lateness the time since the previous firing
// minus these 50 ms, so a gap of 62 ms records 12 ms.
constexpr int kProbeMs = 50;
// 1 MiB in kB. Finish fails the run when resident growth after settling, less what the trends took
// by design, reaches this.
constexpr long kGrowthAllowanceKb = 1024;

// Each entry's name becomes the head's name in the fleet and in every report line. Its `what` is
// printed once at start, and its `options` go to the fleet with the name.
struct Behaviour {
    const char* name;
    const char* what;
    std::vector<std::string> options;
};

// One misbehaviour a head; the last three are well-behaved or mildly hostile.
std::vector<Behaviour> Behaviours() {
    // Start starts one head per entry, in this order, so the reports list the heads in this order
    // too.
    return {
        {"flood",
         "16 unasked status lines a second at the full 9600 Bd rate",
         {"--flood", "16", "--line-rate", "960"}},
        {"noise", "40 bytes of noise between its answers about once a second", {"--garbage", "40"}},
        {"unplug",
         "the line pulled every minute, back after 5 s",
         {"--hangup-every", "60", "--return-after", "5"}},
        {"silence",
         "silent for 10 s of every minute, from 30 s on",
         {"--silent-after", "30", "--silent-for", "10", "--silent-every", "60"}},
        {"errors",
         "25 refusals every 45 s, its error report every 2 s, an error output",
         {"--err-storm", "25", "--err-storm-every", "45", "--unasked-errors", "--error-period", "2",
          "--error-output", "20", "--fault", "DI=0002", "--history", "50"}},
        {"longline",
         "1 MiB without a carriage return at 150 s and every 10 min",
         {"--long-line", "1048576", "--long-line-after", "150", "--long-line-every", "600"}},
        {"drift", "readings that wander", {"--drift", "7"}},
        {"clock",
         "readings that wander, its date and time unasked every 5 s",
         {"--drift", "11", "--clock-lines", "5", "--warning"}},
    };
}

// The lines a link let go of without handing them on: replaced, dropped from a full queue and
// cleared. Together with taken and still waiting they must add up to completed.
long long ByDesign(const ReceivedLineCounts& c) {
    return c.coalesced + c.dropped + c.cleared;
}

// The memory a head's trends have touched by design: 32 bytes an entry, and the page of each
// folded entry's extremes (they are kept beside the ring, in the slot of their entry).
struct TrendFootprint {
    // The store's size when the footprint is taken. The difference between the settle footprint
    // and the end footprint is the ring's growth.
    std::size_t entries = 0;
    // Page numbers of 4096 bytes. A set, so several folded entries whose extremes share a page
    // count that page once.
    std::set<std::size_t> extremePages;
};
TrendFootprint FootprintOf(const korva::TrendStore& store) {
    TrendFootprint footprint;
    footprint.entries = store.Size();
    // Two floats per quantity for each entry's slot. Entry i's extremes start at i *
    // kExtremesBytes, so with 64 bytes a slot, entries 0 to 63 fall on page 0 and entry 64 opens
    // page 1.
    constexpr std::size_t kExtremesBytes = 2 * korva::kQuantities * sizeof(float);
    for (std::size_t i = 0; i < store.Size(); ++i)
        if (store[i].IsFolded()) footprint.extremePages.insert(i * kExtremesBytes / 4096);
    return footprint;
}

// Lives for the whole run. Start opens the fleet and the panel and arms two timers: the probe
// measures lateness and tracks online changes, and the report checks and prints every interval.
// The report that reaches the run's length calls Finish, which ends the application's event loop
// with the exit code.
class HeadsSoak : public QObject {
public:
    // `dir` is where the fleet keeps the heads' files, including the traffic logs main points to
    // at the end.
    struct Options : korva::soak::RunOptions {
        std::string dir;
    };

    // Members are built in declaration order, so options_ is filled before fleet_ reads it. The
    // lateness buffer holds twice an interval's probes plus slack: a 10 s interval gives 10 * 20 *
    // 2 + 64 = 464 samples.
    explicit HeadsSoak(Options options)
        : options_(std::move(options)),
          fleet_(options_.headsim, options_.dir),
          lateness_(static_cast<size_t>(options_.interval) * (1000 / kProbeMs) * 2 + 64) {}

    // The order matters. Heads are started first, then their links are awaited, and only then is
    // the panel given the fleet's entries. Any failure returns false, and main exits with 1.
    bool Start() {
        for (const Behaviour& b : Behaviours()) {
            if (!fleet_.Start(b.name, b.options)) return false;
            std::printf("head %-8s %s\n", b.name, b.what);
        }
        // Waits up to 10 s for every started head's link. The panel is only created after this, so
        // it never opens a link that does not exist yet.
        if (!fleet_.WaitForLinks(10000)) {
            std::fprintf(stderr, "the heads' links did not appear\n");
            return false;
        }
        korva::StartOptions start;
        start.heads = fleet_.Entries();
        app_ = std::make_unique<korva::CControlApp>(start);
        int status = 0;
        if (!app_->Start(status)) return false;
        // heads_ and rows_ are indexed alike, so row i always describes head i.
        heads_ = app_->Heads();
        rows_.resize(heads_.size());
        // start_ is the base for the start memory and the total CPU. last_ is the base for each
        // interval's CPU, and is moved on in every report.
        korva::soak::ReadProcessSample(0, start_);
        last_ = start_;
        clock_.start();
        // Taken right after the clock starts, so the first probe measures its lateness from here.
        lastProbeNs_ = clock_.nsecsElapsed();
        // A precise timer keeps millisecond accuracy, so a coarse timer's allowed drift is not
        // recorded as event-loop lateness.
        probe_.setTimerType(Qt::PreciseTimer);
        connect(&probe_, &QTimer::timeout, this, [this] { OnProbe(); });
        probe_.start(kProbeMs);
        connect(&report_, &QTimer::timeout, this, [this] { OnReport(); });
        report_.start(options_.interval * 1000);
        std::printf(
            "start: VmRSS %ld kB; %d s, a line every %d s, memory from %d s\n"
            "    t  VmRSS kB  CPU s (total)  late ms worst/p99  then per head: online, offline "
            "spells, lines completed/taken/by design (replaced/full/reset), waiting, lost\n",
            start_.rssKb, options_.seconds, options_.interval, options_.settle);
        std::fflush(stdout);
        return true;
    }

    // 1 as soon as any failure was recorded; main returns what Finish passes to exit.
    int ExitCode() const { return failures_.empty() ? 0 : 1; }

private:
    // One row per head. `last` holds the counts at the previous report, for the per-interval
    // differences. `online` is the state at the last probe. `atSettle` is the trend footprint at
    // the settling report.
    struct Row {
        ReceivedLineCounts last;
        bool online = false;
        int offlineSpells = 0;
        long long unaccounted = 0;  // the worst seen
        TrendFootprint atSettle;
    };

    // Seconds since Start began the clock.
    double Elapsed() const { return static_cast<double>(clock_.elapsed()) / 1000.0; }

    // Online changes are seen only at 50 ms resolution: a head that goes offline and returns
    // between two probes is not counted as a spell.
    void OnProbe() {
        const std::int64_t now = clock_.nsecsElapsed();
        // Clamped at zero, so a probe that fires early records no lateness rather than a negative
        // one.
        lateness_.Add(std::max(0.0, static_cast<double>(now - lastProbeNs_) / 1e6 - kProbeMs));
        lastProbeNs_ = now;
        for (size_t i = 0; i < heads_.size(); ++i) {
            const bool online = heads_[i]->State().online;
            // Only an online-to-offline transition counts. Rows start offline, so a head's first
            // coming online is not a spell.
            if (rows_[i].online && !online) ++rows_[i].offlineSpells;
            rows_[i].online = online;
        }
    }

    void OnReport() {
        const double elapsed = Elapsed();
        korva::soak::ProcessSample now;
        korva::soak::ReadProcessSample(0, now);
        const double worst = lateness_.Worst();
        const double p99 = lateness_.Percentile(0.99);
        // Cleared after reading, so each interval's worst and 99th percentile cover only that
        // interval's probes.
        lateness_.Clear();
        // Kept across intervals for the summary line only; the goal itself is checked per interval
        // just below.
        worstLateness_ = std::max(worstLateness_, worst);
        std::printf("%5.0f  %8ld  %5.2f (%7.2f)  %7.0f/%-6.0f\n", elapsed, now.rssKb,
                    now.cpuSeconds - last_.cpuSeconds, now.cpuSeconds - start_.cpuSeconds, worst,
                    p99);
        // Every interval over the limit adds its own failure, up to the cap in Fail.
        if (worst > options_.maxLatenessMs) {
            char text[96];
            std::snprintf(text, sizeof text, "event loop %.0f ms late at %.0f s", worst, elapsed);
            Fail(text);
        }
        // Taken once, at the first report at or after the settling time. The half second admits a
        // report that fires a little early: with settle 300 and interval 10, a report at 299.99 s
        // still counts.
        const bool settling = settleRssKb_ < 0 && elapsed >= options_.settle - 0.5;
        if (settling) settleRssKb_ = now.rssKb;
        for (size_t i = 0; i < heads_.size(); ++i) {
            Head& head = *heads_[i];
            Row& row = rows_[i];
            const korva::CDeviceLink& link = head.Session().Link();
            const ReceivedLineCounts& c = link.LineCounts();
            const long long waiting = link.ReceiveQueue().Count();
            // Completed 100, taken 90, by design 6 and waiting 4 leaves 0. Any other result means
            // lines are lost or counted twice.
            const long long unaccounted = c.completed - (c.taken + ByDesign(c) + waiting);
            // Only a head's first nonzero gap is recorded as a failure, so a persistent gap does
            // not fill the list.
            if (unaccounted != 0 && row.unaccounted == 0)
                Fail(head.Name() + ": " + std::to_string(unaccounted) + " lines unaccounted at " +
                     std::to_string(static_cast<int>(elapsed)) + " s");
            if (unaccounted != 0) row.unaccounted = unaccounted;
            // Completed, taken and the by-design counts are differences since the last report;
            // waiting and unaccounted are current values.
            std::printf("       %-8s %-3s %3d  %6lld/%6lld/%5lld (%lld/%lld/%lld)  %3lld  %lld\n",
                        head.Name().c_str(), row.online ? "yes" : "no", row.offlineSpells,
                        c.completed - row.last.completed, c.taken - row.last.taken,
                        ByDesign(c) - ByDesign(row.last), c.coalesced - row.last.coalesced,
                        c.dropped - row.last.dropped, c.cleared - row.last.cleared, waiting,
                        unaccounted);
            row.last = c;
            // Taken in the same report as settleRssKb_, so the trend allowance and the memory
            // growth share one starting point.
            if (settling) row.atSettle = FootprintOf(head.Trends().Store());
        }
        std::fflush(stdout);
        last_ = now;
        // The run ends at the first report at or after its length. If the length is not a multiple
        // of the interval, it runs on to the next report.
        if (elapsed >= options_.seconds - 0.5) Finish();
    }

    // At most 64 reasons are kept; later ones are dropped, but the run is still failed by the
    // first.
    void Fail(const std::string& why) {
        if (failures_.size() < 64) failures_.push_back(why);
    }

    // Stops both timers first, so no probe or report runs during the summary or the nested wait
    // below.
    void Finish() {
        probe_.stop();
        report_.stop();
        std::printf("\nsummary after %.0f s\n", Elapsed());
        // Memory: what the trends took by design since the settling time is allowed for.
        long trendsKb = 0;
        for (size_t i = 0; i < heads_.size(); ++i) {
            const TrendFootprint end = FootprintOf(heads_[i]->Trends().Store());
            const TrendFootprint& begin = rows_[i].atSettle;
            // Only pages not touched by the settling time count; those already were in the
            // settling resident size.
            std::size_t newPages = 0;
            for (std::size_t page : end.extremePages)
                newPages += begin.extremePages.count(page) ? 0 : 1;
            // The min keeps the unsigned subtraction at zero if the ring did not grow. Begin 1000
            // entries and end 1360 gives 360 samples' worth.
            const std::size_t bytes =
                (end.entries - std::min(end.entries, begin.entries)) * sizeof(korva::TrendSample) +
                newPages * 4096;
            // Rounded up per head: 4097 bytes counts as 5 kB.
            trendsKb += static_cast<long>((bytes + 1023) / 1024);
            std::printf("trends %-8s %zu entries (%zu since %d s), %zu pages of extremes\n",
                        heads_[i]->Name().c_str(), end.entries,
                        end.entries - std::min(end.entries, begin.entries), options_.settle,
                        end.extremePages.size());
        }
        // last_ is the final report's sample. Growth is measured from the settling report, not
        // from the start.
        const long growth = last_.rssKb - settleRssKb_;
        std::printf(
            "memory: VmRSS %ld kB at start, %ld kB at %d s, %ld kB at the end (%+ld kB); the "
            "trends took %ld kB of that by design; goal: below %ld kB beyond them\n",
            start_.rssKb, settleRssKb_, options_.settle, last_.rssKb, growth, trendsKb,
            kGrowthAllowanceKb);
        // A run that never reached the settling report fails as well, since it has no base to
        // measure against.
        if (settleRssKb_ < 0 || growth - trendsKb >= kGrowthAllowanceKb)
            Fail("memory grew by " + std::to_string(growth - trendsKb) + " kB beyond the trends");
        const double cpu = last_.cpuSeconds - start_.cpuSeconds;
        std::printf("cpu: %.2f s in %.0f s (%.2f %% of a core)\n", cpu, Elapsed(),
                    100 * cpu / Elapsed());
        std::printf(
            "event loop: worst lateness %.0f ms (goal: at most %.0f ms in every interval)\n",
            worstLateness_, options_.maxLatenessMs);
        for (size_t i = 0; i < heads_.size(); ++i) {
            const ReceivedLineCounts& c = heads_[i]->Session().Link().LineCounts();
            std::printf(
                "lines %-8s completed %lld: taken %lld, replaced %lld, dropped from a full "
                "queue %lld, cleared %lld, waiting %lld; lost-connection events %lld; offline "
                "%d times\n",
                heads_[i]->Name().c_str(), c.completed, c.taken, c.coalesced, c.dropped, c.cleared,
                static_cast<long long>(heads_[i]->Session().Link().ReceiveQueue().Count()),
                c.lostEvents, rows_[i].offlineSpells);
        }
        // Ctrl+Q at the end, whatever each head is doing: for the record.
        QElapsedTimer quit;
        // Times how long the panel takes to finish after QuitAll.
        quit.start();
        app_->QuitAll();
        // A nested event loop, polled every 5 ms, lets the panel process its shutdown. It stops
        // once the panel is finished or 15 s have passed.
        QTimer poll;
        QEventLoop wait;
        connect(&poll, &QTimer::timeout, &wait, [&] {
            if (app_->Finished() || quit.elapsed() > 15000) wait.quit();
        });
        poll.start(5);
        wait.exec();
        // An unfinished panel is only flagged in the output; it does not add a failure.
        std::printf("Ctrl+Q: every head let go after %lld ms%s\n",
                    static_cast<long long>(quit.elapsed()),
                    app_->Finished() ? "" : " (NOT finished)");
        std::printf("\nresult: %s\n", failures_.empty() ? "PASS" : "FAIL");
        for (const std::string& why : failures_) std::printf("  - %s\n", why.c_str());
        std::fflush(stdout);
        // Makes app.exec in main return this code.
        QCoreApplication::exit(ExitCode());
    }

    Options options_;
    CHeadFleet fleet_;
    std::unique_ptr<korva::CControlApp> app_;
    // Pointers obtained from app_->Heads(), in the panel's order.
    std::vector<Head*> heads_;
    std::vector<Row> rows_;
    QTimer probe_;
    QTimer report_;
    QElapsedTimer clock_;
    std::int64_t lastProbeNs_ = 0;
    korva::soak::Lateness lateness_;
    double worstLateness_ = 0;
    korva::soak::ProcessSample start_;
    korva::soak::ProcessSample last_;
    // -1 until the settling report sets it; Finish treats -1 as a failure.
    long settleRssKb_ = -1;
    std::vector<std::string> failures_;
};

// Returns 2, which sets apart a bad command line from a failed start (1) and a missed goal (1 from
// Finish).
int Usage() {
    std::fprintf(stderr,
                 "usage: korva-bench-heads-soak [--seconds S (1800)] [--interval S (10)] "
                 "[--settle S (300)] [--max-lateness-ms MS (100)] [--keep DIR] "
                 "[--headsim PATH]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    HeadsSoak::Options options;
    // The default simulator is the build's KORVA_HEADSIM_PATH; --headsim can replace it.
    options.headsim = KORVA_HEADSIM_PATH;
    for (int i = 1; i < argc; ++i)
        if (!korva::soak::ReadRunOption(argc, argv, i, options)) return Usage();
    korva::soak::FitSettle(options);

    QTemporaryDir work;
    if (!work.isValid()) return 1;
    // With --keep, the heads' files go to that directory, which is created if needed. The settings
    // still go to the temporary directory, which is removed at exit.
    options.dir = options.keep.empty() ? work.path().toStdString() : options.keep;
    if (!options.keep.empty() && !QDir().mkpath(QString::fromStdString(options.keep))) return 1;
    // The panel's settings go to a directory of the run's own, never the user's.
    const QByteArray config = (work.path() + QStringLiteral("/config")).toLocal8Bit();
    ::setenv("XDG_CONFIG_HOME", config.constData(), 1);
    // Offscreen unless the caller chose a platform, so the panel needs no display.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    // Created after the environment is set, so Qt sees the config location and the platform.
    QApplication app(argc, argv);
    korva::CControlApp::Prepare(app);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       work.path() + QStringLiteral("/config"));
    // Every question is answered Ok, so the run never blocks on a dialog.
    korva::SetAskHandler([](const korva::AskRequest&) { return korva::AskAnswer::Ok; });
    HeadsSoak soak(options);
    if (!soak.Start()) return 1;
    const int status = app.exec();
    std::printf(
        "heads' traffic logs: %s/*.log%s\n", options.dir.c_str(),
        options.keep.empty() ? " (removed with the run's directory; --keep DIR keeps them)" : "");
    return status;
}
