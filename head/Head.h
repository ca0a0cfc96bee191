#pragma once
// One head's whole world: its name, its link, its device session, the version it reported,
// its page requests, its error history, its Messages log and its trends. Nothing about a head is
// process-wide, so one program can run several heads side by side on one event loop. A window
// is given the head it shows; it attaches itself as the head's view and detaches when it goes,
// and the head's conversation goes on without it.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "errors/ErrorHistory.h"
#include "head/HeadLog.h"
#include "head/HeadStatus.h"
#include "head/PageRequests.h"
#include "link/LinkClock.h"
#include "session/ConnectionView.h"
#include "session/DeviceSession.h"
#include "trends/TrendFeed.h"

namespace korva {

class SessionHost;
class TransportRegistry;

// What a head last told its view, for views that come later and for overviews.
struct HeadState {
    bool online = false;
    bool notSupported = false;  // the head reported an unsupported hardware code
    std::string tickerText = "Try to connect ...";
    int tickerBackground = 0;
    SessionPage page = SessionPage::Startlogo;
    bool terminal = false;
    bool ended = false;
};

// What an operator did to a head: a command from a page or the terminal, a link chosen, the head
// let go.
struct OperatorAction {
    std::string action;                  // "mode", "terminal", "connect", "disconnect", ...
    std::optional<std::string> command;  // the text sent to the head, without checksum
    std::string link;                    // the link chosen, for "connect"
};

class Head : private ConnectionView {
public:
    // `host` is the head's own adapter to the event loop; `registry` turns links into
    // lines (nullptr: the serial ports and the relay). Both must outlive the head.
    Head(std::string name, SessionHost& host, const TransportRegistry* registry = nullptr,
         LinkClock clock = SteadyNow, TrendClock trendClock = TrendClock::System());
    ~Head() override;
    Head(const Head&) = delete;
    Head& operator=(const Head&) = delete;

    const std::string& Name() const { return name_; }
    // The link in use (or to be used when the session connects).
    const std::string& Spec() const { return session_.PortName(); }
    const DeviceVersion& Version() const { return session_.Version(); }
    const HeadState& State() const { return state_; }
    // What the head last reported: mode, readings, faults.
    const HeadStatus& Status() const { return status_; }
    // The line under the head's tile: "online", or the ticker's text while it is not.
    std::string StateLine() const;

    // Starts the conversation on the link `spec` (see TransportRegistry).
    void Start(const std::string& spec);
    bool HasStarted() const { return started_; }
    // Told after anything the head shows has changed (state, status, faults), not after a
    // report that repeats the last one; may still come often, so a listener that repaints
    // coalesces. Several may listen (the Heads window, the alarms, a broker); each keeps its id
    // to stop listening, which it may do while it is told.
    using ListenerId = int;
    ListenerId AddChangeListener(std::function<void()> listener);
    void RemoveChangeListener(ListenerId id);
    // Told once the head has been let go at the program's end.
    void SetEndListener(std::function<void()> listener) { ended_ = std::move(listener); }

    // Every operator action passes here before anything of it is handed to the session: the
    // pages' requests through their operator gate, the window for the terminal's lines and the
    // port chosen, the program for a head added or let go. The recorder (the audit trail) has
    // done its work when this returns; without one nothing is recorded.
    using OperatorRecorder = std::function<void(const Head&, const OperatorAction&)>;
    void SetOperatorRecorder(OperatorRecorder recorder) { recorder_ = std::move(recorder); }
    void RecordOperator(const OperatorAction& action) const {
        if (recorder_) recorder_(*this, action);
    }

    DeviceSession& Session() { return session_; }
    PageRequests& Requests() { return requests_; }
    HeadLog& Log() { return log_; }
    TrendFeed& Trends() { return trends_; }
    ErrorHistory& Errors() { return errors_; }
    const ErrorHistory& Errors() const { return errors_; }

    // The window showing the head, told everything the session says; nullptr: none. A view set
    // later is not told the past; it reads State().
    void SetView(ConnectionView* view) { view_ = view; }
    // The page requests go to the session, in their sending order: the head's own, and any a
    // page has added since.
    void HandRequestsToSession();

private:
    // ConnectionView: kept in the head's state and passed on to the view.
    void StopTicker() override;
    void SetTickerAllowed(bool allowed) override;
    void ShowOnTicker(const std::string& text, int background) override;
    void OnErrorAnswer(const std::string& text) override;
    void BlankStatusLines() override;
    void ShowPage(SessionPage page) override;
    void OnOnline() override;
    void OnOffline() override;
    void OnConnectionLost() override;
    void OnVersion(const DeviceVersion& version) override;
    void StorePortName(const std::string& name) override;
    void ReportDeviceNotSupported() override;
    void OnErrorOutput(const std::string& text) override;
    void ShowErrorHistory() override;
    void ShowTerminalPage(bool shown) override;
    void CheckTerminalMenu(bool terminal) override;
    void ShowTerminalLine(const std::string& line) override;
    void SetTerminalConnected(bool connected) override;
    void HideWindow() override;
    void EndProgram() override;

    void Changed() const;

    std::string name_;
    ConnectionView* view_ = nullptr;
    HeadState state_;
    HeadStatus status_;
    bool started_ = false;
    std::vector<std::pair<ListenerId, std::function<void()>>> changed_;
    ListenerId nextListener_ = 1;
    std::function<void()> ended_;
    OperatorRecorder recorder_;
    HeadLog log_;
    TrendFeed trends_;
    ErrorHistory errors_;
    // Before the session, which serves them until it ends.
    PageRequests requests_;
    DeviceSession session_;
};

}  // namespace korva
