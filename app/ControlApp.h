#pragma once
// The application object: prepares the toolkit, runs the main window until it has finished
// its exit sequence, and ends the program. The command line can name a port for this run, a
// file that receives the Messages log and one that records the status reports (app/CommandLine.h).

#include "app/CommandLine.h"

class QCoreApplication;

namespace korva {

class CMainDlg;
class CQuitRequests;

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
    // file named on the command line cannot be opened). SIGTERM, SIGHUP, SIGINT and the window
    // system's quit end it as Ctrl+Q does (platform/QuitRequests.h).
    int Run();

private:
    StartOptions options_;
};

// A quit request (a signal, the session's end) ends `window` as Ctrl+Q does, once any dialog or
// question open modally has been cancelled.
void EndOnQuitRequest(CQuitRequests& requests, CMainDlg& window);

}  // namespace korva
