#pragma once
// What the device session tells the window around it, as named, typed calls: the error ticker,
// the status lines, the page to show, online and offline, the version the head reported, error
// output, the terminal page, the end of the program. Every call returns at once: a view that
// needs a person (a message box) shows it after the session's round has returned, and the
// session goes on talking meanwhile. A head keeps one; the main window implements it; tests use
// fakes.

#include <string>

namespace korva {

struct DeviceVersion;

// The pages the session asks for.
enum class SessionPage {
    Startlogo,  // offline: the start picture
    Status,     // online: the head's status
};

class ConnectionView {
public:
    virtual ~ConnectionView() = default;

    // Error ticker (status line 3). ShowOnTicker: scrolling off, the text in the colour.
    virtual void StopTicker() = 0;
    virtual void SetTickerAllowed(bool allowed) = 0;
    virtual void ShowOnTicker(const std::string& text, int background) = 0;
    virtual void OnErrorAnswer(const std::string& text) = 0;
    // Status lines 1 and 2 back to "- - -".
    virtual void BlankStatusLines() = 0;
    virtual void ShowPage(SessionPage page) = 0;

    // The head is remote-controlled and polled; and no longer (let go, lost or closed).
    virtual void OnOnline() = 0;
    virtual void OnOffline() = 0;
    // The head stopped answering ("Laser not responding!").
    virtual void OnConnectionLost() = 0;
    // The head's version answer has been read.
    virtual void OnVersion(const DeviceVersion& version) = 0;

    // The link chosen, as the port box and the settings name it.
    virtual void StorePortName(const std::string& name) = 0;
    // The head reported a hardware code this panel does not support; it is being let go.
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
    // The head has been let go at the program's end.
    virtual void EndProgram() = 0;
};

}  // namespace korva
