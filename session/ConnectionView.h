#pragma once
// What the device session needs from the window around it: the error ticker, the status lines,
// the pages, the terminal page, the operator's questions and the end of the program. The main
// window implements it; tests use fakes.

#include <string>

namespace korva {

class ConnectionView {
public:
    virtual ~ConnectionView() = default;

    // Error ticker (status line 3). ShowOnTicker: scrolling off, first text colour.
    virtual void StopTicker() = 0;
    virtual void SetTickerAllowed(bool allowed) = 0;
    virtual void ShowOnTicker(const std::string& text, int background) = 0;
    virtual void OnErrorAnswer(const std::string& text) = 0;
    // Status lines 1 and 2 back to "- - -".
    virtual void BlankStatusLines() = 0;
    // "Status", "Startlogo", ...; an unknown name hides every page.
    virtual void ShowPage(const std::string& name) = 0;

    virtual void StorePortName(const std::string& name) = 0;
    virtual void ReportDeviceNotSupported() = 0;

    virtual void OnErrorOutput(const std::string& text) = 0;
    virtual void ShowErrorHistory() = 0;

    // Terminal mode: the page host swaps the tabs for the terminal page and back; the terminal
    // page lists the lines the session passes on and says whether the line is open.
    virtual void ShowTerminalPage(bool shown) = 0;
    virtual void CheckTerminalMenu(bool terminal) = 0;
    virtual void ShowTerminalLine(const std::string& line) = 0;
    virtual void SetTerminalConnected(bool connected) = 0;

    virtual void HideWindow() = 0;
    // Closes the Messages log and ends the main dialog.
    virtual void EndProgram() = 0;
};

}  // namespace korva
