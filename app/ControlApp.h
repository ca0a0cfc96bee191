#pragma once
// The application object: prepares the toolkit, runs the main window until it has finished
// its exit sequence, and ends the program. There is no other start-up option.

class QApplication;

namespace korva {

class CControlApp {
public:
    static constexpr const char* kApplicationName = "KORVA Control Deluxe";
    static constexpr const char* kOrganisation = "Lumivex";

    // Names the application for the stored setting; call right after QApplication exists.
    static void Prepare(QApplication& app);
    // Runs the main window; returns when it has ended.
    int Run();
};

}  // namespace korva
