// korva-bench-heads: the whole panel with many simulated heads in one process (offscreen), each
// figure printed against its goal as a PASS or MISS line; exit status 1 when a goal is missed.
// The heads' readings wander (korva-headsim --drift), as a real head's do, so that their tiles
// change with every poll.
//   wake-ups at rest    all threads' voluntary context switches a second, every head online,
//                       first with the heads' polls falling together (as they start), then
//                       spread over the poll period (as after a while) (goal: at most 2 a second
//                       per head, and 3 for the panel)
//   CPU at rest         the same two ways (goal: at most 0.05 % of a core per head)
//   memory              resident memory with N heads beyond that with one, a head's window
//                       open in both, every tile drawn and every head's trends holding a day
//                       (goal: at most 5 MB per head beyond the first)
//   repaint             the Heads window's update repainting every tile, all on screen, this
//                       thread's CPU, median of 20 (goal: at most 2 ms); grab() for comparison
//   open a head         OpenHead on a head whose window was never opened, until the window's
//                       first paint is done, the slowest of five (goal: at most 150 ms)
//   Ctrl+Q              QuitAll with 4 of the heads silent ("Laser not responding!") until every
//                       head has been let go (goal: at most 3.5 s), and every answering head
//                       received "/REMOTE-" and then "!CHK-"
// Run: build/bench/heads/korva-bench-heads [N (32)] [rest seconds (30)] [--keep DIR]
//          [--repaints R] [--picture FILE.png]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPixmap>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/ControlApp.h"
#include "app/MainDlg.h"
#include "bench/heads/HeadFleet.h"
#include "bench/heads/ProcessCost.h"
#include "fleet/HeadTile.h"
#include "fleet/HeadsOverview.h"
#include "head/Head.h"
#include "platform/Ask.h"

namespace {

using korva::CControlApp;
using korva::Head;
using korva::bench::CHeadFleet;
using Clock = std::chrono::steady_clock;

constexpr int kOnlineWaitMs = 60000;
constexpr int kSettleMs = 5000;         // after every head is online, before anything is measured
constexpr int kMemorySettleMs = 10000;  // after a window opened, before its memory is read
constexpr int kOpens = 5;               // heads whose window is opened, each for the first time
constexpr int kSilent = 4;              // heads silent when Ctrl+Q comes
constexpr int kSilentAfterS = 12;       // from the heads' start: they are online well before
constexpr int kDayReports = 78546;      // a day of polls, 1.1 s apart

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The event loop for `ms`, with no timer of the benchmark's but the one that ends it: what runs
// meanwhile is the panel's.
void RunFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// The event loop until `done` holds, looked at every `stepMs`; false after `timeoutMs`.
template <typename Done>
bool RunUntil(Done done, int timeoutMs, int stepMs = 10) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() >= timeoutMs) return false;
        RunFor(stepMs);
    }
    return true;
}

bool AllOnline(const CControlApp& app) {
    const std::vector<Head*> heads = app.Heads();
    return std::all_of(heads.begin(), heads.end(), [](Head* h) { return h->State().online; });
}

// The trends store as a day online leaves it: a report every poll for 24 hours, up to now. The
// store is the head's own (Trends() is the head's feed; only its reading side is public), and
// the panel goes on adding to it.
void FillADay(Head& head) {
    auto& store = const_cast<korva::TrendStore&>(head.Trends().Store());
    const std::int64_t now = head.Trends().Clock().now();
    store.Clear();
    korva::TrendSample sample;
    sample.values = {250.0F, 1.8F, 24.5F, 30.5F, 25.0F};
    sample.SetMode(korva::HeadMode::Run);
    for (int i = kDayReports; i > 0; --i) {
        sample.time = now - static_cast<std::int64_t>(i) * korva::kTrendPollPeriodMs;
        store.Add(sample);
    }
}

class Goals {
public:
    // Prints the figure against its goal (at most `goal`).
    void AtMost(const std::string& what, double value, double goal, const char* unit,
                const std::string& detail = std::string()) {
        Judge(what, value <= goal, Text(value, unit) + " (goal: at most " + Text(goal, unit) + ")",
              detail);
    }
    void Holds(const std::string& what, bool holds, const std::string& detail) {
        Judge(what, holds, holds ? "yes" : "no", detail);
    }
    int Missed() const { return missed_; }

private:
    static std::string Text(double value, const char* unit) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*f %s", value < 10 ? 3 : 1, value, unit);
        return text;
    }
    void Judge(const std::string& what, bool pass, const std::string& figure,
               const std::string& detail) {
        missed_ += pass ? 0 : 1;
        std::printf("%s  %s: %s%s%s\n", pass ? "PASS" : "MISS", what.c_str(), figure.c_str(),
                    detail.empty() ? "" : "; ", detail.c_str());
        std::fflush(stdout);
    }
    int missed_ = 0;
};

// Knows when a window's first paint is done: the paint pass that paints it runs within one
// event, so a zero timer started from its first paint event fires once the whole window is
// painted.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(const CControlApp& app) : app_(app) { qApp->installEventFilter(this); }
    ~FirstPaint() override { qApp->removeEventFilter(this); }
    void Watch(const Head& head) {
        head_ = &head;
        seen_ = false;
        done_ = false;
    }
    bool Done() const { return done_; }
    Clock::time_point DoneAt() const { return doneAt_; }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::Paint || seen_ || !head_ || !object->isWidgetType())
            return false;
        QWidget* window = static_cast<QWidget*>(object)->window();
        if (!window || window != app_.WindowOf(*head_)) return false;
        seen_ = true;
        QTimer::singleShot(0, this, [this] {
            doneAt_ = Clock::now();
            done_ = true;
        });
        return false;
    }

private:
    const CControlApp& app_;
    const Head* head_ = nullptr;
    bool seen_ = false;
    bool done_ = false;
    Clock::time_point doneAt_;
};

// The application, counting the tiles' paint events and the CPU this thread spends in them: a
// repaint that painted fewer tiles than it should is noticed, and the cost at rest is told
// apart from the cost of the event loop and the sessions.
class BenchApplication : public QApplication {
public:
    using QApplication::QApplication;
    int tilePaints = 0;
    long long tilePaintNs = 0;

    bool notify(QObject* receiver, QEvent* event) override {
        if (event->type() != QEvent::Paint || !qobject_cast<korva::CHeadTile*>(receiver))
            return QApplication::notify(receiver, event);
        const long long cpu0 = korva::bench::ThreadCpuNs();
        const bool taken = QApplication::notify(receiver, event);
        tilePaintNs += korva::bench::ThreadCpuNs() - cpu0;
        ++tilePaints;
        return taken;
    }
};

std::unique_ptr<CControlApp> StartPanel(const CHeadFleet& fleet) {
    korva::StartOptions options;
    options.heads = fleet.Entries();
    auto app = std::make_unique<CControlApp>(options);
    int status = 0;
    if (!app->Start(status)) return nullptr;
    return app;
}

bool QuitPanel(CControlApp& app, double& ms) {
    const auto start = Clock::now();
    app.QuitAll();
    const bool finished = RunUntil([&] { return app.Finished(); }, 15000, 2);
    ms = Ms(Clock::now() - start);
    return finished;
}

// The child process's part: one head, the classic window on it, online and settled; prints its
// resident memory as run and with a day in the trends.
int OneHead(const std::string& headsim, const std::string& dir) {
    CHeadFleet fleet(headsim, dir);
    if (!fleet.Start("h1", {"--drift", "1"}) || !fleet.WaitForLinks(5000)) return 1;
    auto app = StartPanel(fleet);
    if (!app || !RunUntil([&] { return AllOnline(*app); }, kOnlineWaitMs)) {
        std::fprintf(stderr, "the one head did not come online\n");
        return 1;
    }
    RunFor(kSettleMs + kMemorySettleMs);
    const long live = korva::bench::ResidentKb();
    for (Head* head : app->Heads()) FillADay(*head);
    RunFor(3000);
    const long day = korva::bench::ResidentKb();
    std::printf("rss-kb %ld %ld\n", live, day);
    std::fflush(stdout);
    double ms = 0;
    QuitPanel(*app, ms);
    return 0;
}

bool RunOneHeadChild(const std::string& headsim, const std::string& dir, long& live, long& day) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--one-head"), QString::fromStdString(dir),
                 QStringLiteral("--headsim"), QString::fromStdString(headsim)});
    if (!child.waitForFinished(kOnlineWaitMs + 60000) || child.exitCode() != 0) return false;
    const QByteArray out = child.readAllStandardOutput();
    return std::sscanf(out.constData(), "rss-kb %ld %ld", &live, &day) == 2;
}

// The offscreen platform says for every window shown that it cannot raise it: noise here.
void QuietPlatform(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.startsWith(QLatin1String("This plugin does not support"))) return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

int Usage() {
    std::fprintf(stderr,
                 "usage: korva-bench-heads [N (32, at least 2)] [rest seconds (30)] [--keep DIR] "
                 "[--headsim PATH] [--repaints R (20)] [--picture FILE.png]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int heads = 32;
    int restSeconds = 30;
    int repaints = 20;  // more for a profile of the repaint
    std::string headsim = KORVA_HEADSIM_PATH;
    std::string keep;
    std::string oneHeadDir;
    std::string pictureFile;  // the Heads window as drawn, to look at
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--keep" && hasValue) {
            keep = argv[++i];
        } else if (a == "--headsim" && hasValue) {
            headsim = argv[++i];
        } else if (a == "--picture" && hasValue) {
            pictureFile = argv[++i];
        } else if (a == "--repaints" && hasValue) {
            repaints = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--one-head" && hasValue) {
            oneHeadDir = argv[++i];
        } else if (!a.empty() && a[0] != '-' && positional < 2) {
            char* end = nullptr;
            const long value = std::strtol(a.c_str(), &end, 10);
            if (*end != '\0' || value < (positional == 0 ? 2 : 1)) return Usage();
            (positional++ == 0 ? heads : restSeconds) = static_cast<int>(value);
        } else {
            return Usage();
        }
    }

    QTemporaryDir work;
    if (!work.isValid()) return 1;
    const QString dir = keep.empty() ? work.path() : QString::fromStdString(keep);
    if (!QDir().mkpath(dir + QStringLiteral("/rest")) ||
        !QDir().mkpath(dir + QStringLiteral("/quit")) ||
        !QDir().mkpath(dir + QStringLiteral("/one")))
        return 1;
    // The panel's settings go to a directory of the run's own, never the user's.
    const QByteArray config = (work.path() + QStringLiteral("/config")).toLocal8Bit();
    ::setenv("XDG_CONFIG_HOME", config.constData(), 1);
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    qInstallMessageHandler(QuietPlatform);
    BenchApplication app(argc, argv);
    CControlApp::Prepare(app);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       work.path() + QStringLiteral("/config"));
    // A question the panel asks (none is expected) must not hold the run.
    korva::SetAskHandler([](const korva::AskRequest&) { return korva::AskAnswer::Ok; });
    if (!oneHeadDir.empty()) return OneHead(headsim, oneHeadDir);

    Goals goals;
    std::printf("korva-bench-heads: %d heads, %d s at rest, work in %s\n", heads, restSeconds,
                dir.toLocal8Bit().constData());

    // Memory with one head, in a process of its own: the program with one head is the classic
    // window, and a first phase in this process would leave behind what a process keeps after
    // its windows and heads are gone (the allocator's free lists, the toolkit's caches), to be
    // counted for the heads of the next one.
    long oneLive = 0, oneDay = 0;
    if (!RunOneHeadChild(headsim, (dir + QStringLiteral("/one")).toStdString(), oneLive, oneDay)) {
        std::fprintf(stderr, "the one-head run failed\n");
        return 1;
    }
    std::printf("one head, its window open: VmRSS %ld kB, %ld kB with a day in its trends\n",
                oneLive, oneDay);

    // ---- N answering heads: rest, memory, repaint, opening a head ----
    auto fleet =
        std::make_unique<CHeadFleet>(headsim, (dir + QStringLiteral("/rest")).toStdString());
    for (int i = 1; i <= heads; ++i)
        if (!fleet->Start("h" + std::to_string(i), {"--drift", std::to_string(i)})) return 1;
    if (!fleet->WaitForLinks(10000)) {
        std::fprintf(stderr, "the heads' links did not appear\n");
        return 1;
    }
    auto start = Clock::now();
    auto panel = StartPanel(*fleet);
    if (!panel || !panel->Overview()) return 1;
    if (!RunUntil([&] { return AllOnline(*panel); }, kOnlineWaitMs)) {
        std::fprintf(stderr, "not every head came online within %d s\n", kOnlineWaitMs / 1000);
        return 1;
    }
    std::printf("all %d heads online %.0f ms after the start\n", heads, Ms(Clock::now() - start));

    // The Heads window as large as its tiles, as on a screen that holds them all: every tile
    // is drawn (and keeps its picture), and repainted when its head reports something new.
    korva::CHeadsOverview& overview = *panel->Overview();
    overview.RefreshNow();
    QWidget* grid = overview.Tiles().front()->parentWidget();
    overview.resize(overview.size() + grid->sizeHint() - grid->parentWidget()->size() +
                    QSize(4, 4));
    RunFor(200);
    int onScreen = 0;
    for (korva::CHeadTile* tile : overview.Tiles())
        onScreen += tile->visibleRegion().boundingRect() == tile->rect() ? 1 : 0;
    std::printf("the Heads window at %dx%d, %d of %d tiles on screen\n", overview.width(),
                overview.height(), onScreen, static_cast<int>(overview.Tiles().size()));
    RunFor(kSettleMs);

    // At rest: first as the heads came online, all at once, their polls falling together; then
    // with every head's polls at a moment of its own, spread over the poll period, as a fleet
    // that has run a while has them (each head that was unplugged or switched off and came
    // back polls from the moment it was online again). The second costs the panel more
    // wake-ups and is the one the goal is for.
    char detail[160];
    const auto measureRest = [&](const char* how) {
        const auto before = korva::bench::SampleTasks();
        const int paints = app.tilePaints;
        const long long paintNs = app.tilePaintNs;
        RunFor(restSeconds * 1000);
        const auto costs = korva::bench::CostBetween(before, korva::bench::SampleTasks());
        const korva::bench::TaskCost total = korva::bench::TotalCost(costs);
        std::printf("at rest over %d s, %s: %s; tiles painted %.1f/s, %.0f us CPU each\n",
                    restSeconds, how, korva::bench::DescribeCosts(costs, restSeconds).c_str(),
                    static_cast<double>(app.tilePaints - paints) / restSeconds,
                    app.tilePaints > paints ? static_cast<double>(app.tilePaintNs - paintNs) / 1e3 /
                                                  (app.tilePaints - paints)
                                            : 0.0);
        const double wakeups = static_cast<double>(total.switches) / restSeconds;
        const double cpu = 100.0 * static_cast<double>(total.cpuNs) / 1e9 / restSeconds;
        std::snprintf(detail, sizeof detail, "%.2f a second per head, %s", wakeups / heads, how);
        goals.AtMost("wake-ups at rest", wakeups, 2.0 * heads + 3, "/s", detail);
        std::snprintf(detail, sizeof detail, "%.4f %% per head, %s", cpu / heads, how);
        goals.AtMost("CPU at rest", cpu, 0.05 * heads, "% of a core", detail);
    };
    measureRest("polls together");
    // Each head's conversation started again (as when the operator picks its port again), one
    // after the other, spread over the poll period.
    const std::vector<Head*> all = panel->Heads();
    for (Head* head : all) {
        head->Start(head->Spec());
        RunFor(static_cast<int>(korva::kTrendPollPeriodMs) / heads);
    }
    if (!RunUntil([&] { return AllOnline(*panel); }, kOnlineWaitMs)) {
        std::fprintf(stderr, "not every head came online again\n");
        return 1;
    }
    RunFor(kSettleMs);
    measureRest("polls spread");

    // A head's window opened for the first time: the first of the run pays for what every
    // window shares (styles, pictures, fonts), the others for their own.
    FirstPaint painted(*panel);
    std::vector<double> openMs;
    std::vector<double> openCpuMs;
    const auto openHead = [&](Head& head) {
        painted.Watch(head);
        const long long cpu0 = korva::bench::ThreadCpuNs();
        const auto t0 = Clock::now();
        panel->OpenHead(head);
        if (!RunUntil([&] { return painted.Done(); }, 10000, 1)) return false;
        openMs.push_back(Ms(painted.DoneAt() - t0));
        openCpuMs.push_back(static_cast<double>(korva::bench::ThreadCpuNs() - cpu0) / 1e6);
        return true;
    };
    if (!openHead(*all.front())) {
        std::fprintf(stderr, "the first head's window was never painted\n");
        return 1;
    }

    // Memory: N heads with one window open, as the one head had.
    RunFor(kMemorySettleMs);
    const long manyLive = korva::bench::ResidentKb();
    for (Head* head : all) FillADay(*head);
    RunFor(3000);
    const long manyDay = korva::bench::ResidentKb();
    const double perHeadLive = static_cast<double>(manyLive - oneLive) * 1024 / 1e6 / (heads - 1);
    const double perHeadDay = static_cast<double>(manyDay - oneDay) * 1024 / 1e6 / (heads - 1);
    std::printf(
        "%d heads, one window open: VmRSS %ld kB, %ld kB with a day in every head's "
        "trends\n",
        heads, manyLive, manyDay);
    std::snprintf(detail, sizeof detail, "%.2f MB as run (trends of a minute)", perHeadLive);
    goals.AtMost("memory per head beyond the first, trends of a day", perHeadDay, 5, "MB", detail);

    // The Heads window repainted as a whole.
    std::vector<double> repaintMs;
    std::vector<double> grabMs;
    // Every tile repainted in one pass of the window's update, as when the window is shown
    // again or uncovered. (A repaint() of the window alone would leave its opaque children as
    // the backing store has them.) The first ones fill the caches.
    for (int i = 0; i < repaints + 3; ++i) {
        const int paintsBefore = app.tilePaints;
        const long long cpu0 = korva::bench::ThreadCpuNs();
        for (korva::CHeadTile* tile : overview.Tiles()) tile->update();
        QCoreApplication::sendPostedEvents(&overview, QEvent::UpdateRequest);
        const long long cpu1 = korva::bench::ThreadCpuNs();
        if (app.tilePaints - paintsBefore < onScreen)
            std::printf("a repaint painted %d tiles only\n", app.tilePaints - paintsBefore);
        if (i >= 3) repaintMs.push_back(static_cast<double>(cpu1 - cpu0) / 1e6);
    }
    // The whole window drawn into a new picture.
    for (int i = 0; i < repaints + 3; ++i) {
        const long long cpu0 = korva::bench::ThreadCpuNs();
        const QPixmap picture = overview.grab();
        const long long cpu1 = korva::bench::ThreadCpuNs();
        if (i >= 3) grabMs.push_back(static_cast<double>(cpu1 - cpu0) / 1e6);
        if (i == 0 && !pictureFile.empty()) picture.save(QString::fromStdString(pictureFile));
    }
    const int tiles = static_cast<int>(overview.Tiles().size());
    std::snprintf(detail, sizeof detail, "%d of %d tiles on screen at %dx%d; grab() %.3f ms",
                  onScreen, tiles, overview.width(), overview.height(),
                  korva::bench::Median(grabMs));
    goals.AtMost("repaint of the Heads window, CPU, median of " + std::to_string(repaints),
                 korva::bench::Median(repaintMs), 2, "ms", detail);

    for (int i = 1; i < kOpens && i < heads; ++i) {
        if (!openHead(*all[static_cast<size_t>(i)])) {
            std::fprintf(stderr, "head %d's window was never painted\n", i + 1);
            return 1;
        }
    }
    std::string opens;
    for (size_t i = 0; i < openMs.size(); ++i) {
        char part[64];
        std::snprintf(part, sizeof part, "%s%.1f ms (CPU %.1f)", i ? ", " : "", openMs[i],
                      openCpuMs[i]);
        opens += part;
    }
    goals.AtMost("a head's window opened until its first paint, the slowest of " +
                     std::to_string(openMs.size()),
                 *std::max_element(openMs.begin(), openMs.end()), 150, "ms", opens);

    double quitMs = 0;
    QuitPanel(*panel, quitMs);
    std::printf("Ctrl+Q with every head answering: %.0f ms\n", quitMs);
    panel.reset();
    fleet.reset();

    // ---- Ctrl+Q with some heads silent ----
    const int silent = std::min(kSilent, heads / 2);
    fleet = std::make_unique<CHeadFleet>(headsim, (dir + QStringLiteral("/quit")).toStdString());
    for (int i = 1; i <= heads; ++i) {
        std::vector<std::string> options;
        // The last ones go silent once they are online, for longer than the run.
        if (i > heads - silent)
            options = {"--silent-after", std::to_string(kSilentAfterS), "--silent-for", "100000"};
        if (!fleet->Start("q" + std::to_string(i), options)) return 1;
    }
    if (!fleet->WaitForLinks(10000)) return 1;
    start = Clock::now();
    panel = StartPanel(*fleet);
    if (!panel) return 1;
    if (!RunUntil([&] { return AllOnline(*panel); }, (kSilentAfterS - 2) * 1000)) {
        std::fprintf(stderr, "not every head was online before the silent ones went silent\n");
        return 1;
    }
    const std::vector<Head*> quitting = panel->Heads();
    const auto silenced = [&] {
        for (int i = 0; i < heads; ++i) {
            const Head& head = *quitting[static_cast<size_t>(i)];
            const bool isSilent = i >= heads - silent;
            if (isSilent ? head.StateLine() != "Laser not responding!" : !head.State().online)
                return false;
        }
        return true;
    };
    if (!RunUntil(silenced, 30000)) {
        std::fprintf(stderr, "the silent heads were never \"Laser not responding!\"\n");
        return 1;
    }
    std::printf("%d heads online, %d \"Laser not responding!\" %.1f s after the start\n",
                heads - silent, silent, Ms(Clock::now() - start) / 1000);
    RunFor(1000);
    const bool finished = QuitPanel(*panel, quitMs);
    int complete = 0;
    std::string incomplete;
    for (int i = 0; i < heads - silent; ++i) {
        const CHeadFleet::Member& member = fleet->Members()[static_cast<size_t>(i)];
        const korva::bench::Goodbye goodbye = korva::bench::ReadGoodbye(member.log);
        if (goodbye.Complete())
            ++complete;
        else
            incomplete += " " + member.name + (goodbye.remoteOff ? "(no !CHK-)" : "(nothing)");
    }
    int silentAsked = 0;
    for (int i = heads - silent; i < heads; ++i)
        silentAsked +=
            korva::bench::ReadGoodbye(fleet->Members()[static_cast<size_t>(i)].log).remoteOff ? 1
                                                                                              : 0;
    std::snprintf(detail, sizeof detail, "%d heads, %d of them silent%s", heads, silent,
                  finished ? "" : ", NOT finished");
    goals.AtMost("Ctrl+Q until every head was let go", quitMs / 1000, 3.5, "s", detail);
    goals.Holds("every answering head got \"/REMOTE-\" and then \"!CHK-\"",
                complete == heads - silent,
                std::to_string(complete) + " of " + std::to_string(heads - silent) + incomplete +
                    "; the silent heads were sent \"/REMOTE-\": " + std::to_string(silentAsked) +
                    " of " + std::to_string(silent));
    panel.reset();
    fleet.reset();

    std::printf("result: %s\n", goals.Missed() ? "MISS" : "PASS");
    return goals.Missed() ? 1 : 0;
}
