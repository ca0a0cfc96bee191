// How quickly the real panel reacts, with a head played in this process on a pseudo-terminal:
//   click-to-wire  from a click on STANDBY to "!SLEEP" readable at the head's end, the line free
//                  otherwise (the head answers at once), clicks spread over the poll period;
//   flood          the head sends unasked RUN reports as fast as the pseudo-terminal takes them
//                  for a while, then stops and at once reports its own mode (OFF), unasked: how
//                  long until the status line shows it, and how far behind the head's report;
//   exit           Ctrl+Q during a flood: until the program has ended, and whether "/REMOTE-" and
//                  "!CHK-" reached the head.
// Run: build/bench/korva-bench-session-latency [clicks] [flood seconds]   (offscreen platform)

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/MainDlg.h"
#include "platform/QtHead.h"
#include "status/StatusPage.h"
#include "widgets/PictureButton.h"
#include "widgets/TextPanel.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The head: answers every line at once, records when chosen lines arrived, and floods on demand.
class Head {
public:
    bool Open() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return false;
        path_ = ::ptsname(master_);
        thread_ = std::thread([this] { Run(); });
        return true;
    }
    ~Head() {
        quit_ = true;
        if (thread_.joinable()) thread_.join();
        if (master_ >= 0) ::close(master_);
    }
    const std::string& Path() const { return path_; }

    // Times at which `line` arrived, oldest first.
    std::vector<Clock::time_point> Arrivals(const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<Clock::time_point> out;
        for (const auto& [text, at] : heard_)
            if (text == line) out.push_back(at);
        return out;
    }
    bool Heard(const std::string& line) { return !Arrivals(line).empty(); }
    void SetMode(const std::string& mode) {
        std::lock_guard<std::mutex> lock(mutex_);
        mode_ = mode;
    }
    void Flood(bool on) {
        flooding_ = on;
        if (!on) floodEnded_ = Clock::now();
    }
    Clock::time_point FloodEnded() const { return floodEnded_; }
    // When the head first reported its own mode after the flood.
    Clock::time_point FirstOwnReport() {
        std::lock_guard<std::mutex> lock(mutex_);
        return firstOwn_;
    }

private:
    void Say(const std::string& text) {
        const std::string line = text + "\r";
        std::size_t at = 0;
        while (at < line.size() && !quit_) {
            const ssize_t n = ::write(master_, line.data() + at, line.size() - at);
            if (n > 0) {
                at += static_cast<std::size_t>(n);
            } else {
                pollfd out{master_, POLLOUT, 0};
                ::poll(&out, 1, 10);
            }
        }
    }
    void Answer(const std::string& line) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            heard_.emplace_back(line, Clock::now());
        }
        if (line == "?CHK") return Say("?CHK- ERR");
        if (line == "?STAT") {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!flooding_ && firstOwn_ == Clock::time_point{} &&
                floodEnded_ != Clock::time_point{})
                firstOwn_ = Clock::now();
        }
        if (line == "?STAT") return Say("?STAT " + Mode() + " KYON ILON PW010 DC12.5 ACK");
        Say(line + " ACK");
    }
    std::string Mode() {
        std::lock_guard<std::mutex> lock(mutex_);
        return "MD" + mode_;
    }
    void Run() {
        std::string pending;
        int n = 0;
        bool wasFlooding = false;
        while (!quit_) {
            pollfd in{master_, POLLIN, 0};
            ::poll(&in, 1, flooding_ ? 0 : 5);
            char buffer[4096];
            const ssize_t got = ::read(master_, buffer, sizeof buffer);
            if (got > 0) {
                pending.append(buffer, static_cast<std::size_t>(got));
                std::size_t end;
                while ((end = pending.find('\r')) != std::string::npos) {
                    const std::string line = pending.substr(0, end);
                    pending.erase(0, end + 1);
                    if (!line.empty()) Answer(line);
                }
            }
            if (flooding_) {
                Say("?STAT MDRN KYON ILON PW100 HT" + std::to_string(++n % 1000) + " ACK");
                wasFlooding = true;
            } else if (wasFlooding) {
                // The flood is over: the head reports its own mode at once, unasked, as the
                // flood's lines came, behind whatever of the flood the line still holds.
                wasFlooding = false;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    if (firstOwn_ == Clock::time_point{}) firstOwn_ = Clock::now();
                }
                Say("?STAT " + Mode() + " KYON ILON PW010 DC12.5 ACK");
            }
        }
    }

    int master_ = -1;
    std::string path_;
    std::thread thread_;
    std::atomic<bool> quit_{false};
    std::atomic<bool> flooding_{false};
    Clock::time_point floodEnded_{};
    Clock::time_point firstOwn_{};
    std::mutex mutex_;
    std::string mode_ = "OF";
    std::vector<std::pair<std::string, Clock::time_point>> heard_;
};

template <typename Done>
bool WaitFor(Done done, int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (Clock::now() > until) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(p * values.size()));
    return values[at];
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    const int clicks = argc > 1 ? std::atoi(argv[1]) : 40;
    const int floodSeconds = argc > 2 ? std::atoi(argv[2]) : 5;

    Head head;
    if (!head.Open()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    korva::CQtHead panelHead("KORVA");
    korva::CMainDlg window(panelHead.Get());
    window.UsePortForThisRun(QString::fromStdString(head.Path()));
    window.Initialise();
    window.show();
    if (!WaitFor([&] { return window.Session().IsOnline(); }, 10000)) {
        std::fprintf(stderr, "the panel did not go online\n");
        return 1;
    }
    auto* standby = window.findChild<korva::CPictureButton*>(QStringLiteral("status.standby"));
    auto* off = window.findChild<korva::CPictureButton*>(QStringLiteral("status.off"));
    if (!standby || !off) return 1;
    QTest::qWait(1500);  // the queries of going online are answered

    // Click-to-wire.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pause(300, 1400);
    std::vector<double> latencies;
    for (int i = 0; i < clicks; ++i) {
        QTest::qWait(pause(random));
        const std::string command = i % 2 == 0 ? "!SLEEP" : "!OFF";
        const std::size_t before = head.Arrivals(command).size();
        const Clock::time_point clicked = Clock::now();
        QTest::mouseClick(i % 2 == 0 ? standby : off, Qt::LeftButton);
        if (!WaitFor([&] { return head.Arrivals(command).size() > before; }, 3000)) {
            std::fprintf(stderr, "click %d: %s never arrived\n", i, command.c_str());
            continue;
        }
        latencies.push_back(Ms(head.Arrivals(command).back() - clicked));
    }
    std::printf("click-to-wire: %zu clicks, median %.1f ms, 90th percentile %.1f ms, max %.1f ms\n",
                latencies.size(), Percentile(latencies, 0.5), Percentile(latencies, 0.9),
                Percentile(latencies, 1.0));

    // Flood, then the head's own state.
    korva::CTextPanel* laser = window.LaserStatusLine();
    head.SetMode("OF");
    head.Flood(true);
    QTest::qWait(floodSeconds * 1000);
    head.Flood(false);
    const bool caughtUp = WaitFor(
        [&] {
            return !laser->Text().contains(QStringLiteral("RUN")) &&
                   head.FirstOwnReport() != Clock::time_point{};
        },
        10000);
    const Clock::time_point shown = Clock::now();
    std::printf(
        "flood %d s: own state shown %.0f ms after the flood stopped, %.0f ms after the "
        "head's first own report (%s)\n",
        floodSeconds, Ms(shown - head.FloodEnded()), Ms(shown - head.FirstOwnReport()),
        caughtUp ? "caught up" : "NOT caught up");

    // Ctrl+Q under a flood.
    head.Flood(true);
    QTest::qWait(2000);
    const Clock::time_point asked = Clock::now();
    window.OnExit();
    const bool ended = WaitFor([&] { return window.HasEnded(); }, 10000);
    std::printf("exit under a flood: %s after %.0f ms; \"/REMOTE-\" %s, \"!CHK-\" %s\n",
                ended ? "ended" : "NOT ended", Ms(Clock::now() - asked),
                head.Heard("/REMOTE-") ? "sent" : "NOT sent",
                head.Heard("!CHK-") ? "sent" : "NOT sent");
    head.Flood(false);
    return 0;
}
