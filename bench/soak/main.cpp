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
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--") {
            options.headArgs.assign(argv + i + 1, argv + argc);
            break;
        }
        if (!korva::soak::ReadRunOption(argc, argv, i, options)) return Usage();
    }
    korva::soak::FitSettle(options);

    QTemporaryDir work;
    if (!work.isValid()) return 1;
    options.workDir = options.keep.empty() ? work.path().toStdString() : options.keep;
    if (!options.keep.empty() && !QDir().mkpath(QString::fromStdString(options.keep))) return 1;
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
    std::printf(
        "head log: %s/head.log%s\n", options.workDir.c_str(),
        options.keep.empty() ? " (removed with the run's directory; --keep DIR keeps it)" : "");
    return status;
}
