// korva-relay: serves the relay interface for a panel on the network and passes its texts to
// the laser head on a serial port, and the head's lines back to the panel.

#include <signal.h>

#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

#include "tools/relay/RelayOptions.h"
#include "tools/relay/RelayService.h"

int main(int argc, char** argv) {
    korva::relay::RelayOptions options;
    std::string error;
    if (!korva::relay::ParseRelayOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "korva-relay: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(korva::relay::RelayHelp(), stdout);
        return 0;
    }

    // Signals are taken by sigwait below, never by a handler on some thread.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::mutex reportMutex;
    korva::relay::CRelayService service(options, [&](const std::string& text) {
        std::lock_guard<std::mutex> lock(reportMutex);
        const std::time_t now = std::time(nullptr);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%H:%M:%S", std::localtime(&now));
        std::fprintf(stderr, "%s korva-relay: %s\n", stamp, text.c_str());
    });
    if (!service.Start(error)) {
        std::fprintf(stderr, "korva-relay: %s\n", error.c_str());
        return 1;
    }
    std::printf("korva-relay: serving on %s:%u, head on %s\n", options.listenAddress.c_str(),
                static_cast<unsigned>(service.Port()), options.device.c_str());
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    service.Stop();
    return 0;
}
