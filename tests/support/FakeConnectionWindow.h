#pragma once
// A stand-in for the main window around the connection sequence: it records what the sequence
// shows and which window timers it runs, so tests can drive the real sequence without widgets.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "session/ConnectionView.h"

namespace korva::testing {

class FakeConnectionWindow : public ConnectionView, public TimerHost {
public:
    void StopTicker() override {}
    void SetTickerAllowed(bool allowed) override { tickerAllowed = allowed; }
    void ShowOnTicker(const std::string& text, int background) override {
        tickerText = text;
        tickerBackground = background;
    }
    void OnErrorAnswer(const std::string& text) override { errorAnswers.push_back(text); }
    void BlankStatusLines() override {}
    void ShowPage(const std::string& name) override { page = name; }
    void StorePortName(const std::string& name) override { storedPort = name; }
    void ReportDeviceNotSupported() override { ++notSupported; }
    void OnErrorOutput(const std::string& text) override { errorOutputs.push_back(text); }
    void ShowErrorHistory() override { ++historyShown; }
    void ShowTerminalPage(bool) override {}
    void CheckTerminalMenu(bool) override {}
    void OpenTerminalLink(const std::string&) override {}
    void CloseTerminalLink() override {}
    bool TerminalLinkConnected() const override {
        if (nested) nested();
        return false;
    }
    void HideWindow() override {}
    void EndProgram() override { ++ended; }
    void StartTimer(int id, int periodMs) override { running[id] = periodMs; }
    void StopTimer(int id) override { running.erase(id); }

    bool tickerAllowed = false;
    std::string tickerText;
    int tickerBackground = -1;
    std::vector<std::string> errorAnswers, errorOutputs;
    std::string page, storedPort;
    int notSupported = 0, historyShown = 0, ended = 0;
    std::map<int, int> running;
    std::function<void()> nested;
};

}  // namespace korva::testing
