#pragma once
// A stand-in for the main window and the event loop around the device session: it records what
// the session shows, the line it watches and the deadline it arms, so tests can drive the real
// session in virtual time without widgets.

#include <string>
#include <vector>

#include "link/LinkClock.h"
#include "session/ConnectionView.h"
#include "session/DeviceSession.h"
#include "session/SessionHost.h"
#include "tests/support/VirtualClock.h"

namespace korva::testing {

class FakeConnectionWindow : public ConnectionView, public SessionHost {
public:
    void StopTicker() override {}
    void SetTickerAllowed(bool allowed) override { tickerAllowed = allowed; }
    void ShowOnTicker(const std::string& text, int background) override {
        tickerText = text;
        tickerBackground = background;
    }
    void OnErrorAnswer(const std::string& text) override { errorAnswers.push_back(text); }
    void BlankStatusLines() override {}
    void ShowPage(SessionPage shown) override {
        page = shown == SessionPage::Status ? "Status" : "Startlogo";
    }
    void OnOnline() override { events.push_back("online"); }
    void OnOffline() override { events.push_back("offline"); }
    void OnConnectionLost() override { events.push_back("lost"); }
    void OnVersion(const DeviceVersion&) override { events.push_back("version"); }
    void StorePortName(const std::string& name) override { storedPort = name; }
    void ReportDeviceNotSupported() override { ++notSupported; }
    void OnErrorOutput(const std::string& text) override { errorOutputs.push_back(text); }
    void ShowErrorHistory() override { ++historyShown; }
    void ShowTerminalPage(bool) override {}
    void CheckTerminalMenu(bool) override {}
    void ShowTerminalLine(const std::string& line) override { terminalLines.push_back(line); }
    void SetTerminalConnected(bool connected) override { terminalConnected = connected; }
    void HideWindow() override {}
    void EndProgram() override { ++ended; }

    void WatchLine(Transport* line) override { watched = line; }
    void WatchWritable(bool on) override { writable = on; }
    void ArmDeadline(LinkTime when) override { deadline = when; }

    // `ms` of the event loop in virtual time, in 10 ms steps: whatever the watched line has is
    // read, and the armed deadline fires when it has come.
    void Run(DeviceSession& session, VirtualClock& clock, int ms) {
        for (int t = 0; t < ms; t += 10) {
            clock.Advance(LinkDuration(10));
            if (watched) session.OnReadable();
            if (writable) session.OnWritable();
            if (deadline != kNever && clock.now >= deadline) session.OnDeadline();
        }
    }

    bool tickerAllowed = false;
    std::string tickerText;
    int tickerBackground = -1;
    std::vector<std::string> errorAnswers, errorOutputs, terminalLines;
    // The typed events in order: "online", "offline", "lost", "version".
    std::vector<std::string> events;
    std::string page, storedPort;
    int notSupported = 0, historyShown = 0, ended = 0;
    bool terminalConnected = false;
    Transport* watched = nullptr;
    bool writable = false;
    LinkTime deadline = kNever;
};

}  // namespace korva::testing
