/*
 * Runs one soak test: Start launches the simulated head as a child process, opens the main window
 * on the link it creates, and starts three timers. The probe timer measures event-loop lateness
 * every 100 ms, and the watch timer records each online/offline change every 20 ms. The report
 * timer fires once per interval: it samples memory and CPU, reads new head-log lines, matches the
 * head's pulls against the recorded transitions and prints one line of differences from the
 * previous report. When the run's time is up, Finish stops the head and lets the panel drain the
 * line. It then prints the summary, judges it against the options and ends the application's event
 * loop with ExitCode.
 */
#include "bench/soak/SoakRun.h"

#include <sys/prctl.h>
#include <sys/stat.h>

#include <csignal>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <algorithm>
#include <cstdio>

#include "app/MainDlg.h"
#include "platform/Ask.h"
#include "platform/Profile.h"
#include "platform/QtHead.h"

namespace korva::soak {

namespace {

constexpr int kProbeMs = 100;
// A recorded transition can trail the real change by up to about one watch period.
constexpr int kWatchMs = 20;

// lstat counts a symbolic link as present even while its target does not exist yet.
bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Two decimals, so 1234 ms becomes "1.23 s".
std::string Seconds(std::int64_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", static_cast<double>(ms) / 1000.0);
    return text;
}

// The lines the panel discarded on purpose (replaced by a newer line, dropped from a full queue,
// cleared on reconnect), which make up the report's by-design column.
long long DroppedByDesign(const ReceivedLineCounts& c) {
    return c.coalesced + c.dropped + c.cleared;
}

}  // namespace

std::vector<std::string> DefaultHeadArgs() {
    return {// unasked status lines at the full rate of a 9600 Bd line
            "--flood", "16", "--line-rate", "960",
            // noise between the answered lines
            "--garbage", "20",
            // 1 MiB without a carriage return, after the first pulls and then every ten minutes
            "--long-line", "1048576", "--long-line-after", "150", "--long-line-every", "600",
            // storms of refusals and the head's own error reports
            "--err-storm", "25", "--err-storm-every", "45", "--unasked-errors",
            // the cable pulled every minute, back after five seconds
            "--hangup-every", "60", "--return-after", "5"};
}

// Room for twice the probes one interval should hold, plus 64; the default 10 s interval gives 10
// * 10 * 2 + 64 = 264 samples.
CSoakRun::CSoakRun(SoakOptions options)
    : options_(std::move(options)),
      linkPath_(options_.workDir + "/head"),
      logPath_(options_.workDir + "/head.log"),
      log_(logPath_),
      lateness_(static_cast<size_t>(options_.interval) * (1000 / kProbeMs) * 2 + 64) {
    // Reserved up front so the run's own bookkeeping adds little to the measured memory; only
    // transitions_ and failures_ stay within these reserves, because OnWatch and Fail check
    // capacity before adding.
    events_.reserve(4096);
    pulls_.reserve(1024);
    transitions_.reserve(8192);
    failures_.reserve(64);
}

CSoakRun::~CSoakRun() {
    // The ask handler captures this, so it is removed before anything else is torn down.
    SetAskHandler(nullptr);
    window_.reset();
    // Finish may already have stopped the head; otherwise it gets 3 s to exit on SIGTERM, then is
    // killed.
    if (head_.state() != QProcess::NotRunning) {
        head_.terminate();
        if (!head_.waitForFinished(3000)) head_.kill();
        head_.waitForFinished(1000);
    }
}

bool CSoakRun::Start() {
    QStringList args;
    for (const std::string& a : options_.headArgs) args << QString::fromStdString(a);
    args << QStringLiteral("--link") << QString::fromStdString(linkPath_) << QStringLiteral("--log")
         << QString::fromStdString(logPath_);
    // The head's stderr goes straight to this process's stderr, while its stdout stays readable
    // for waitForReadyRead below.
    head_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A run that is killed must not leave its head behind.
    head_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    head_.start(QString::fromStdString(options_.headsim), args);
    // The head counts as started only once the process is running and has written to stdout, each
    // within 5 s.
    if (!head_.waitForStarted(5000) || !head_.waitForReadyRead(5000)) {
        std::fprintf(stderr, "korva-bench-soak: %s did not start\n", options_.headsim.c_str());
        return false;
    }
    // Waits up to 100 * 20 ms = 2 s for the head to create the link; the run goes on even if it
    // never appears.
    for (int i = 0; i < 100 && !Exists(linkPath_); ++i) QThread::msleep(20);
    std::printf("head: %s %s\n", options_.headsim.c_str(),
                args.join(QLatin1Char(' ')).toLocal8Bit().constData());

    // Every question the panel would ask is answered Ok with no one present and counted for the
    // summary.
    SetAskHandler([this](const AskRequest&) {
        ++asks_;
        return AskAnswer::Ok;
    });
    WritePortName(QString::fromStdString(linkPath_));
    panelHead_ = std::make_unique<CQtHead>("KORVA");
    window_ = std::make_unique<CMainDlg>(panelHead_->Get());
    window_->Initialise();
    window_->show();

    // The baseline for memory and CPU; last_ starts equal to it, so the first report's CPU delta
    // runs from here.
    ReadProcessSample(0, start_);
    last_ = start_;
    clock_.start();
    // Transitions and pulls use wall-clock milliseconds so they can be compared with the head
    // log's stamps, while clock_ serves elapsed time and probe spacing.
    startWallMs_ = WallMs();
    lastProbeNs_ = clock_.nsecsElapsed();
    // A precise timer keeps coarse timer rounding out of the lateness figures.
    probe_.setTimerType(Qt::PreciseTimer);
    connect(&probe_, &QTimer::timeout, this, &CSoakRun::OnProbe);
    probe_.start(kProbeMs);
    watch_.setTimerType(Qt::PreciseTimer);
    connect(&watch_, &QTimer::timeout, this, &CSoakRun::OnWatch);
    watch_.start(kWatchMs);
    connect(&report_, &QTimer::timeout, this, &CSoakRun::OnReport);
    report_.start(options_.interval * 1000);
    std::printf("start: VmRSS %ld kB, CPU %.2f s; %d s, a line every %d s, memory from %d s\n",
                start_.rssKb, start_.cpuSeconds, options_.seconds, options_.interval,
                options_.settle);
    std::printf(
        "    t  VmRSS kB   CPU s (total)  late ms worst/p99  head sent  panel got  taken  "
        "by-design (replaced/full/reset)  lost  online  pulls, reconnect\n");
    std::fflush(stdout);
    return true;
}

void CSoakRun::OnProbe() {
    // Lateness is the gap since the previous tick minus 100 ms: ticks 130 ms apart give 30 ms, and
    // early ticks count as 0.
    const std::int64_t now = clock_.nsecsElapsed();
    const double late = static_cast<double>(now - lastProbeNs_) / 1e6 - kProbeMs;
    lastProbeNs_ = now;
    lateness_.Add(std::max(0.0, late));
}

void CSoakRun::OnWatch() {
    // Only changes are recorded, and online_ starts false, so the first entry is the first time
    // the panel is online; once the reserve is full, further changes are not recorded.
    const bool online = window_->Session().IsOnline();
    if (online == online_) return;
    online_ = online;
    if (transitions_.size() < transitions_.capacity()) transitions_.push_back({WallMs(), online});
}

// The first pass consumes only events not seen before: each Pulled opens a Pull and each Returned
// stamps the newest one. The second pass scans all transitions for each pull not yet back online.
// For example, pulled at 1000, offline at 1200, returned at 6000 and online at 7500 give a
// reconnect of 1.50 s.
void CSoakRun::MatchPulls() {
    for (; eventsSeen_ < events_.size(); ++eventsSeen_) {
        const HeadEvent& e = events_[eventsSeen_];
        if (e.kind == HeadEvent::Pulled) {
            Pull pull;
            pull.pulledAt = e.wallMs;
            pulls_.push_back(pull);
        } else if (e.kind == HeadEvent::Returned && !pulls_.empty()) {
            pulls_.back().returnedAt = e.wallMs;
        }
    }
    for (Pull& pull : pulls_) {
        if (pull.onlineAt >= 0) continue;
        for (const Transition& t : transitions_) {
            // This takes the first offline at or after the pull, even if it comes after the
            // return; Finish prints it only when it precedes the return.
            if (pull.offlineAt < 0 && !t.online && t.wallMs >= pull.pulledAt)
                pull.offlineAt = t.wallMs;
            if (pull.returnedAt >= 0 && t.online && t.wallMs >= pull.returnedAt) {
                pull.onlineAt = t.wallMs;
                break;
            }
        }
    }
}

void CSoakRun::OnReport() {
    const double elapsed = Elapsed();
    ProcessSample now;
    ReadProcessSample(0, now);
    log_.Update(events_);
    MatchPulls();

    // The first report at or after settle - 0.5 s takes the settled size; the half second allows a
    // report that fires just before the exact multiple of the interval.
    if (settleRssKb_ < 0 && elapsed >= options_.settle - 0.5) settleRssKb_ = now.rssKb;
    if (settleRssKb_ >= 0) peakAfterSettleKb_ = std::max(peakAfterSettleKb_, now.rssKb);

    const double worst = lateness_.Worst();
    const double p99 = lateness_.Percentile(0.99);
    worstLateness_ = std::max(worstLateness_, worst);
    worstP99_ = std::max(worstP99_, p99);
    // Cleared so each report's worst and p99 cover only its own interval, while worstLateness_ and
    // worstP99_ keep the run's maxima.
    lateness_.Clear();

    const ReceivedLineCounts& c = window_->Session().Link().LineCounts();
    // Delivered means lines logged as sent minus those still unsent when the line went.
    const long long delivered = log_.Delivered();

    std::string reconnects;
    for (Pull& pull : pulls_) {
        // Each reconnect is printed once, in the first report after the panel is back online.
        if (pull.reported || pull.onlineAt < 0) continue;
        pull.reported = true;
        reconnects += " " + Seconds(pull.onlineAt - pull.returnedAt);
    }
    int pullsSoFar = static_cast<int>(pulls_.size());
    // The columns hold differences from the previous report, except the lost column, which is the
    // running total of lines sent but not completed and includes lines still in flight.
    std::printf(
        "%5.0f  %8ld  %5.2f (%7.2f)  %7.0f/%-6.0f  %9lld  %9lld  %5lld  %9lld (%lld/%lld/%lld)  "
        "%4lld  %-6s  %d%s\n",
        elapsed, now.rssKb, now.cpuSeconds - last_.cpuSeconds, now.cpuSeconds - start_.cpuSeconds,
        worst, p99, delivered - lastDelivered_, c.completed - lastCounts_.completed,
        c.taken - lastCounts_.taken, DroppedByDesign(c) - DroppedByDesign(lastCounts_),
        c.coalesced - lastCounts_.coalesced, c.dropped - lastCounts_.dropped,
        c.cleared - lastCounts_.cleared, delivered - c.completed, online_ ? "yes" : "no",
        pullsSoFar, reconnects.c_str());
    std::fflush(stdout);
    last_ = now;
    lastDelivered_ = delivered;
    lastCounts_ = c;
    // A late interval marks the run failed but does not stop it.
    if (worst > options_.maxLatenessMs) {
        char text[96];
        std::snprintf(text, sizeof text, "event loop %.0f ms late at %.0f s", worst, elapsed);
        Fail(text);
    }
    if (elapsed >= options_.seconds - 0.5) Finish();
}

void CSoakRun::Fail(const std::string& why) {
    // failed_ is set even when the message no longer fits in the reserved list.
    failed_ = true;
    if (failures_.size() < failures_.capacity()) failures_.push_back(why);
}

void CSoakRun::Finish() {
    // The watch timer keeps running through the drain below, so transitions caused by stopping the
    // head are still recorded.
    probe_.stop();
    report_.stop();
    // The head stops first and the panel reads what is still on the line, so that the count of
    // lines sent but never read holds no lines merely in flight.
    ProcessSample head;
    // The head's CPU must be read before it exits, while its /proc entry still exists.
    const bool haveHead = ReadProcessSample(static_cast<int>(head_.processId()), head);
    head_.terminate();
    head_.waitForFinished(3000);
    // A nested loop runs for 1.5 s so the panel can read whatever is still on the line.
    QEventLoop drain;
    QTimer::singleShot(1500, &drain, &QEventLoop::quit);
    drain.exec();
    watch_.stop();
    log_.Update(events_);
    const ReceivedLineCounts c = window_->Session().Link().LineCounts();
    const long long waiting = window_->Session().Link().ReceiveQueue().Count();

    std::printf("\nsummary after %.0f s\n", Elapsed());
    // Memory.
    const long growth = last_.rssKb - settleRssKb_;
    std::printf(
        "memory: VmRSS %ld kB at start, %ld kB at %d s, %ld kB at the end (%+ld kB), "
        "peak after %d s %ld kB\n",
        start_.rssKb, settleRssKb_, options_.settle, last_.rssKb, growth, options_.settle,
        peakAfterSettleKb_);
    if (settleRssKb_ < 0 || growth >= options_.maxGrowthKb) Fail("memory grew by 1 MiB or more");
    // CPU.
    const double cpu = last_.cpuSeconds - start_.cpuSeconds;
    // As a share of one core: 9 s of CPU in 1800 s prints 0.50 %.
    std::printf("cpu: panel %.2f s in %.0f s (%.2f %%)", cpu, Elapsed(), 100 * cpu / Elapsed());
    if (haveHead) std::printf(", head %.2f s", head.cpuSeconds);
    std::printf("\n");
    // Event loop.
    std::printf(
        "event loop: worst lateness %.0f ms, worst interval p99 %.0f ms (goal: below %.0f "
        "ms in every interval)\n",
        worstLateness_, worstP99_, options_.maxLatenessMs);
    // Pulls.
    MatchPulls();
    int measured = 0;
    std::int64_t longest = 0;
    for (size_t i = 0; i < pulls_.size(); ++i) {
        const Pull& p = pulls_[i];
        std::printf("pull %2zu: ", i + 1);
        if (p.returnedAt < 0) {
            std::printf("line not back before the end\n");
            continue;
        }
        if (p.offlineAt >= 0 && p.offlineAt < p.returnedAt)
            std::printf("offline %s after the pull; ", Seconds(p.offlineAt - p.pulledAt).c_str());
        if (p.onlineAt < 0) {
            // A pull whose line came back less than maxReconnectS before now is reported but not
            // held against the run. With 5 s, a return 3 s before the end passes and one 8 s
            // before fails.
            const bool tooLate = WallMs() - p.returnedAt < options_.maxReconnectS * 1000;
            std::printf("%s\n", tooLate ? "back at the end, not yet online" : "NEVER online again");
            if (!tooLate) Fail("not online again after pull " + std::to_string(i + 1));
            continue;
        }
        const std::int64_t back = p.onlineAt - p.returnedAt;
        ++measured;
        longest = std::max(longest, back);
        std::printf("online %s after the line came back\n", Seconds(back).c_str());
        if (back > options_.maxReconnectS * 1000)
            Fail("online " + Seconds(back) + " after pull " + std::to_string(i + 1));
    }
    std::printf("pulls: %zu, %d measured, longest reconnect %s (goal: below %.0f s)\n",
                pulls_.size(), measured, Seconds(longest).c_str(), options_.maxReconnectS);
    // Offline spells that no pull explains: the watchdogs under a long line or an error storm.
    int offlineSpells = 0, otherSpells = 0;
    std::int64_t longestOther = 0;
    for (size_t i = 0; i < transitions_.size(); ++i) {
        const Transition& t = transitions_[i];
        if (t.online) continue;
        ++offlineSpells;
        bool byPull = false;
        for (const Pull& p : pulls_)
            byPull =
                byPull || (t.wallMs >= p.pulledAt && (p.onlineAt < 0 || t.wallMs <= p.onlineAt));
        if (byPull) continue;
        ++otherSpells;
        // The spell ends at the next transition, and the last one runs to now.
        const std::int64_t back =
            i + 1 < transitions_.size() ? transitions_[i + 1].wallMs : WallMs();
        longestOther = std::max(longestOther, back - t.wallMs);
        std::printf("offline without a pull at %.0f s for %s\n",
                    static_cast<double>(t.wallMs - startWallMs_) / 1000.0,
                    Seconds(back - t.wallMs).c_str());
    }
    std::printf("panel offline %d times in all, %d without a pull (longest %s)\n", offlineSpells,
                otherSpells, Seconds(longestOther).c_str());
    // Lines.
    const long long delivered = log_.Delivered();
    std::printf(
        "lines: head sent %lld (%lld logged, %lld still in its output when the line went; "
        "%lld in error storms)\n",
        delivered, log_.TxLines(), log_.UnsentLines(), log_.ErrStormLines());
    std::printf(
        "       panel completed %lld: taken %lld, replaced by a newer line %lld, dropped "
        "from a full queue %lld, cleared on reconnect %lld, waiting %lld; watchdog "
        "lost-connection events %lld\n",
        c.completed, c.taken, c.coalesced, c.dropped, c.cleared, waiting, c.lostEvents);
    // Every line the panel completed must have been taken, replaced, dropped, cleared or still be
    // waiting; any difference fails the run.
    const long long unaccounted =
        c.completed - (c.taken + c.coalesced + c.dropped + c.cleared + waiting);
    std::printf("       within the panel: %lld unaccounted\n", unaccounted);
    if (unaccounted != 0) Fail("lines lost inside the panel's link");
    // Lines sent but never read are only printed, not judged.
    std::printf(
        "       sent but never read by the panel: %lld (flushed from the line when one side "
        "closed it: %d pulls, %d panel reconnects)\n",
        delivered - c.completed, static_cast<int>(pulls_.size()), offlineSpells);
    std::printf("questions answered: %d\n", asks_);

    std::printf("\nresult: %s\n", failed_ ? "FAIL" : "PASS");
    for (const std::string& why : failures_) std::printf("  - %s\n", why.c_str());
    std::fflush(stdout);
    // Ends app.exec in main with 0 or 1.
    QCoreApplication::exit(ExitCode());
}

}  // namespace korva::soak
