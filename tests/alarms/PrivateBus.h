#pragma once
// A private session bus for one test: dbus-run-session running the tests' own notification
// service (korva-test-notification-server), whose calls are read as the test goes. Ended by the
// service's process id: dbus-run-session then ends its bus and itself.

#include <signal.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/remote/ChildProcess.h"

namespace korva::testing {

class PrivateBus {
public:
    explicit PrivateBus(const std::vector<std::string>& serverOptions = {}) {
        std::vector<std::string> argv{"/usr/bin/dbus-run-session", "--",
                                      KORVA_NOTIFICATION_SERVER_PATH};
        argv.insert(argv.end(), serverOptions.begin(), serverOptions.end());
        process_ = std::make_unique<ChildProcess>(argv);
        std::string line;
        if (!process_->ReadLine(line, 10000) || line.rfind("ready ", 0) != 0) return;
        std::istringstream words(line.substr(6));
        words >> serverPid_ >> address_;
    }
    ~PrivateBus() {
        if (serverPid_ > 0) ::kill(serverPid_, SIGTERM);
        process_->Wait(10000);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool Ready() const { return serverPid_ > 0 && !address_.empty(); }
    const std::string& Address() const { return address_; }
    // The panel of this process talks to this bus from now on.
    void UseForThisProcess() const { ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1); }

    // The calls the service has printed so far ("Notify\t1\t...", "CloseNotification\t1").
    const std::vector<std::string>& Calls() {
        std::string line;
        // A short wait each time: ChildProcess reads nothing new with a limit under a millisecond.
        while (process_->ReadLine(line, 20)) calls_.push_back(line);
        return calls_;
    }
    std::vector<std::vector<std::string>> CallsNamed(const std::string& method) {
        std::vector<std::vector<std::string>> found;
        for (const std::string& call : Calls()) {
            std::vector<std::string> fields;
            std::size_t from = 0;
            for (std::size_t tab; (tab = call.find('\t', from)) != std::string::npos;
                 from = tab + 1)
                fields.push_back(call.substr(from, tab - from));
            fields.push_back(call.substr(from));
            if (fields.front() == method) found.push_back(fields);
        }
        return found;
    }

private:
    std::unique_ptr<ChildProcess> process_;
    int serverPid_ = 0;
    std::string address_;
    std::vector<std::string> calls_;
};

}  // namespace korva::testing
