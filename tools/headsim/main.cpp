// korva-headsim: a simulated KORVA laser head on a pseudo-terminal. Prints the line's path,
// then answers until SIGINT or SIGTERM. See --help for the options and reply layouts.

#include <signal.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/headsim/HeadLoop.h"
#include "tools/headsim/HeadOptions.h"
#include "tools/headsim/PseudoTerminal.h"
#include "tools/headsim/TrafficLog.h"

namespace {

std::atomic<bool> g_stop{false};

void OnSignal(int) {
    g_stop.store(true);
}

void InstallHandlers() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: poll() must return so the loop sees the flag.
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace korva::headsim;
    HeadOptions options;
    std::string error;
    if (!ParseHeadOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "korva-headsim: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(HeadHelpText().c_str(), stdout);
        return 0;
    }
    InstallHandlers();

    TrafficLog log;
    if (!options.logPath.empty() && !log.Open(options.logPath, error)) {
        std::fprintf(stderr, "korva-headsim: cannot open log %s\n", error.c_str());
        return 1;
    }
    PseudoTerminal line;
    if (!line.Open(error)) {
        std::fprintf(stderr, "korva-headsim: %s\n", error.c_str());
        return 1;
    }
    StableLink link;
    if (!options.linkPath.empty() && !link.Create(options.linkPath, line.SlavePath(), error)) {
        std::fprintf(stderr, "korva-headsim: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", line.SlavePath().c_str());
    std::fflush(stdout);
    log.Write("--", "head on " + line.SlavePath());

    HeadLoop loop(options, line, log, options.linkPath.empty() ? nullptr : &link);
    loop.Run(g_stop);
    log.Write("--", "head switched off");
    return 0;
}
