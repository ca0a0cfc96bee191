#pragma once
// The application object: prepares the toolkit, runs the main window until it has finished
// its exit sequence, and ends the program. The command line can name a port for this run, a
// file that receives the Messages log and one that records the status reports (app/CommandLine.h).

#include "app/CommandLine.h"

class QCoreApplication;

namespace korva {

class CControlApp {
public:
    static constexpr const char* kApplicationName = "KORVA Control Deluxe";
    static constexpr const char* kOrganisation = "Lumivex";
    static constexpr const char* kVersion = KORVA_VERSION;

    explicit CControlApp(StartOptions options = {}) : options_(std::move(options)) {}

    // Names the application for the stored setting; call right after the application object
    // exists.
    static void Prepare(QCoreApplication& app);
    // Runs the main window; returns the exit status when it has ended (1 when the log or record
    // file named on the command line cannot be opened).
    int Run();

private:
    StartOptions options_;
};

}  // namespace korva
