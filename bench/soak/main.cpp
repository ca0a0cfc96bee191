// korva-bench-soak: the real panel against a hostile simulated head for a given time, printing
// resident memory, CPU, event-loop lateness, line accounting and reconnect times as it goes, and
// a summary judged against its goals (exit status 1 when one is missed).
//   korva-bench-soak [--seconds S] [--interval S] [--settle S] [--max-lateness-ms MS]
//                    [--headsim PATH] [--keep DIR] [-- head options replacing the defaults]
#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/soak/SoakRun.h"
#include "bench/soak/SoakStats.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: korva-bench-soak [--seconds S (1800)] [--interval S (10)] "
                 "[--settle S (300)] [--max-lateness-ms MS (100)] [--headsim PATH] [--keep DIR] "
                 "[-- head options]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    korva::soak::SoakOptions options;
    options.headsim = KORVA_HEADSIM_PATH;
    options.headArgs = korva::soak::DefaultHeadArgs();
    bool headArgsGiven = false;
    std::string keep;  // a directory for the head's line and log that outlives the run
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        double number = 0;
        const bool hasValue = i + 1 < argc;
        if (a == "--") {
            options.headArgs.assign(argv + i + 1, argv + argc);
            headArgsGiven = true;
            break;
        } else if (a == "--keep" && hasValue) {
            keep = argv[++i];
        } else if (a == "--headsim" && hasValue) {
            options.headsim = argv[++i];
        } else if (a == "--seconds" && hasValue && korva::soak::ReadNumber(argv[++i], 10, number)) {
            options.seconds = static_cast<int>(number);
        } else if (a == "--interval" && hasValue && korva::soak::ReadNumber(argv[++i], 1, number)) {
            options.interval = static_cast<int>(number);
        } else if (a == "--settle" && hasValue && korva::soak::ReadNumber(argv[++i], 0, number)) {
            options.settle = static_cast<int>(number);
        } else if (a == "--max-lateness-ms" && hasValue &&
                   korva::soak::ReadNumber(argv[++i], 1, number)) {
            options.maxLatenessMs = number;
        } else {
            return Usage();
        }
    }
    (void)headArgsGiven;
    // A short run measures its memory from its middle on.
    if (options.settle >= options.seconds) options.settle = options.seconds / 2;
    options.settle = options.settle / options.interval * options.interval;

    QTemporaryDir work;
    if (!work.isValid()) return 1;
    options.workDir = keep.empty() ? work.path().toStdString() : keep;
    if (!keep.empty() && !QDir().mkpath(QString::fromStdString(keep))) return 1;
    // The panel's one setting goes to a directory of the run's own, never the user's.
    const QByteArray config = (work.path() + QStringLiteral("/config")).toLocal8Bit();
    ::setenv("XDG_CONFIG_HOME", config.constData(), 1);
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    QApplication app(argc, argv);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       work.path() + QStringLiteral("/config"));
    korva::soak::CSoakRun run(options);
    if (!run.Start()) return 1;
    const int status = app.exec();
    std::printf("head log: %s/head.log%s\n", options.workDir.c_str(),
                keep.empty() ? " (removed with the run's directory; --keep DIR keeps it)" : "");
    return status;
}
