#pragma once
// One soak run: korva-headsim with every hostile source on, the real main window online on it
// (offscreen), and every interval a line of memory, CPU, event-loop lateness, line accounting and
// reconnect times; at the end a summary judged against the run's goals.

#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/soak/SoakStats.h"
#include "link/DeviceLink.h"

namespace korva {
class CMainDlg;
class CQtHead;
}  // namespace korva

namespace korva::soak {

struct SoakOptions : RunOptions {
    double maxReconnectS = 5;  // from the line's return to the panel online again
    long maxGrowthKb = 1024;
    std::vector<std::string> headArgs;  // the hostile sources; --link and --log are added
    std::string workDir;
};

// The hostile sources when none are given on the command line.
std::vector<std::string> DefaultHeadArgs();

class CSoakRun : public QObject {
    Q_OBJECT
public:
    explicit CSoakRun(SoakOptions options);
    ~CSoakRun() override;

    // Starts the head and the window; false (with a message on stderr) when the head does not.
    bool Start();
    // 0 when every goal was met, 1 otherwise; valid once the run has finished.
    int ExitCode() const { return failed_ ? 1 : 0; }

private:
    struct Pull {
        std::int64_t pulledAt = -1;
        std::int64_t returnedAt = -1;
        std::int64_t offlineAt = -1;  // the panel saw the line gone
        std::int64_t onlineAt = -1;   // the panel online again after the return
        bool reported = false;
    };
    struct Transition {
        std::int64_t wallMs;
        bool online;
    };

    void OnProbe();
    void OnWatch();
    void OnReport();
    void Finish();
    void MatchPulls();
    double Elapsed() const { return static_cast<double>(clock_.elapsed()) / 1000.0; }
    void Fail(const std::string& why);

    SoakOptions options_;
    QProcess head_;
    // The head outlives its window.
    std::unique_ptr<CQtHead> panelHead_;
    std::unique_ptr<CMainDlg> window_;
    std::string linkPath_;
    std::string logPath_;
    HeadLogReader log_;
    std::vector<HeadEvent> events_;
    size_t eventsSeen_ = 0;
    std::vector<Pull> pulls_;
    std::vector<Transition> transitions_;
    bool online_ = false;

    QTimer probe_;
    QTimer watch_;
    QTimer report_;
    QElapsedTimer clock_;
    std::int64_t lastProbeNs_ = 0;
    std::int64_t startWallMs_ = 0;
    Lateness lateness_;
    double worstLateness_ = 0;
    double worstP99_ = 0;

    ProcessSample start_;
    ProcessSample last_;
    long settleRssKb_ = -1;
    long peakAfterSettleKb_ = 0;
    long long lastDelivered_ = 0;
    ReceivedLineCounts lastCounts_;
    int asks_ = 0;
    bool failed_ = false;
    std::vector<std::string> failures_;
};

}  // namespace korva::soak
