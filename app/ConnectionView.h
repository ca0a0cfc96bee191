#pragma once
// What the connection sequence needs from the window around it: the error ticker, the status
// lines, the pages, the terminal page, the operator's questions and the end of the program, plus
// the window timers that pace it. The main window implements both; tests use fakes.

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
    // page runs a link of its own on the port.
    virtual void ShowTerminalPage(bool shown) = 0;
    virtual void CheckTerminalMenu(bool terminal) = 0;
    virtual void OpenTerminalLink(const std::string& portName) = 0;
    virtual void CloseTerminalLink() = 0;
    virtual bool TerminalLinkConnected() const = 0;

    virtual void HideWindow() = 0;
    // Closes the Messages log and ends the main dialog.
    virtual void EndProgram() = 0;
};

class TimerHost {
public:
    virtual ~TimerHost() = default;
    virtual void StartTimer(int id, int periodMs) = 0;
    virtual void StopTimer(int id) = 0;
};

}  // namespace korva
