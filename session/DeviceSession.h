#pragma once
// The one conversation with one head: from a chosen link through checksum negotiation and
// remote mode to steady polling, and back out on a lost head, a link change, terminal mode and
// exit. Owns the link and the line under it, its own requests and the request list, serves the
// pages' requests it is handed, hands every accepted reply line to its owner, and runs on
// events: bytes on the line, a command from a page, and the one deadline it asks its host for.
// Draws nothing and waits on nobody: what it has to say goes to its view as typed calls.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "link/DeviceLink.h"
#include "link/DeviceVersion.h"
#include "link/LinkClock.h"
#include "link/RequestList.h"
#include "session/ChecksumRequest.h"
#include "session/ConnectionView.h"
#include "session/DeviceReturnWatch.h"
#include "session/ErrorRequest.h"
#include "session/LineWatch.h"
#include "session/RemoteRequest.h"
#include "session/SessionHost.h"
#include "session/TransportRegistry.h"
#include "session/VersionRequest.h"

namespace korva {

class CLogSink;

class DeviceSession {
public:
    // Where the conversation stands.
    enum class Phase {
        Idle,          // no line open
        Checksum,      // the line open, the checksum mode being negotiated ("?CHK", "!CHK+")
        Remote,        // "/REMOTE+" sent, its answer awaited
        Online,        // the head remote-controlled and polled
        GoingOffline,  // "/REMOTE-", then "!CHK-", on the way out
        Raw,           // terminal mode: the line passes text unchanged both ways
        Ended,         // the program has ended
    };
    // What follows the offline exchange.
    enum class AfterOffline {
        Idle,       // nothing: the line stays closed
        Reconnect,  // the port (a newly chosen one) is opened again
        Terminal,   // the line is opened raw for the terminal
        Exit,       // the program ends
    };

    // How long the head may take over the offline exchange when the program ends.
    static constexpr LinkDuration kExitLimit{5000};
    // The head is asked for its status this often while online.
    static constexpr LinkDuration kPollPeriod{1100};
    // After a lost connection whose device has disappeared (a pulled USB adapter), the device
    // is looked for once a second, and opened again when it is back.
    static constexpr LinkDuration kDeviceWatchPeriod = DeviceReturnWatch::kPeriod;
    static constexpr int kReturnAttempts = DeviceReturnWatch::kAttempts;
    // Heads with this hardware code or above are not supported.
    static constexpr long kUnsupportedHardwareCode = 200;
    // The checksum query is asked again after this long without a conclusive answer while
    // nothing else is in flight (an answer garbled by noise concludes nothing, and a head that
    // keeps talking never lets the silence watchdog end the wait).
    static constexpr LinkDuration kChecksumRetry{1000};

    // Whether the device behind a link exists right now. Tests inject their own.
    using DevicePresence = std::function<bool(const std::string& spec)>;

    // `registry` turns links into lines and must outlive the session; without one the
    // session has its own with the serial ports and the relay.
    DeviceSession(ConnectionView& view, SessionHost& host, LinkClock clock = SteadyNow,
                  const TransportRegistry* registry = nullptr);
    ~DeviceSession();
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    void SetLogSink(CLogSink* sink);
    void SetDevicePresence(DevicePresence presence) { devicePresent_ = std::move(presence); }

    // Operator entry points. A port choice is a link (see TransportRegistry).
    void OnPortChoice(const std::string& chosenName);
    void OnTerminalCommand();
    void OnNormalCommand();
    void OnExit();
    // A line typed in terminal mode, sent as it stands (no checksum, no acknowledgement).
    void SendRaw(const std::string& text);

    // Host events: the line has bytes (or a refused write may be tried again), the line can
    // take bytes again, the armed deadline has come. Each does whatever is due.
    void OnReadable();
    void OnWritable();
    void OnDeadline();

    // The steps, callable alone for tests.
    void ConnectPort();
    void GoOffline(AfterOffline after);

    // Initial link, from the stored setting (may be empty).
    void SetPortName(const std::string& name) { portName_ = name; }
    const std::string& PortName() const { return portName_; }
    const std::string& VersionText() const { return versionText_; }
    // What the head said of itself; the defaults until it has answered.
    const DeviceVersion& Version() const { return version_; }
    const TransportRegistry& Registry() const { return *registry_; }
    Phase CurrentPhase() const { return phase_; }
    AfterOffline After() const { return after_; }
    bool IsOnline() const { return phase_ == Phase::Online; }
    bool IsGoingOffline() const { return phase_ == Phase::GoingOffline; }
    // The operator's choice in the Mode menu; the line follows it once the head is let go.
    bool IsTerminalMode() const { return terminalMode_; }
    // The line is open in terminal mode and passes lines unchanged.
    bool IsRaw() const { return phase_ == Phase::Raw; }
    bool IsExiting() const { return after_ == AfterOffline::Exit || phase_ == Phase::Ended; }
    bool HasEnded() const { return phase_ == Phase::Ended; }
    // A lost port's device is being watched for its return.
    bool IsWatchingDevice() const { return deviceWatch_.Watching(); }
    // The deadline last handed to the host (kNever: none).
    LinkTime ArmedDeadline() const { return armed_; }

    CDeviceLink& Link() { return link_; }
    CRequestList& Requests() { return list_; }
    // The pages' requests in sending order, registered online after the session's own remote,
    // error and version requests. Handed over before the line is opened; the caller owns them
    // and keeps them alive as long as the session. They read the head's version from here.
    void SetPageRequests(std::vector<CRequest*> requests);
    const std::vector<CRequest*>& PageRequests() const { return pageRequests_; }

private:
    // Every entry point runs as one round: whatever it changed is served once, at its end.
    template <typename Step>
    void InRound(Step&& step) {
        ++busy_;
        step();
        if (--busy_ == 0) Service();
    }
    // The session's own requests hand their lines here; each is acted on after the line that
    // caused it has been offered to every request, never inside the reply dispatch.
    void Later(void (DeviceSession::*handler)(const std::string&), const std::string& text) {
        pending_.emplace_back(handler, text);
    }

    void PortChoice(const std::string& chosenName);
    void TerminalCommand();
    void NormalCommand();
    void Exit();
    void ReadLine();
    void RequestService();
    void Service();
    void Deliver();
    void HandlePending();
    void RunDueTimes(LinkTime now);
    void Pump();
    void Rearm();

    void CheckCheckSum();
    void OnReceiveChecksum(const std::string& line);
    void OnReceiveRemote(const std::string& line);
    void OnReceiveError(const std::string& text);
    void OnVersion(const std::string& line);
    void OnConnectionLost();
    void Reconnect();
    void ResetDisplay();
    void ShowTerminal();
    void OpenRaw();
    void CloseRaw();
    void CloseProgram();
    void ShowTryToConnect();
    // The end of going offline, on the head's last answer or on a lost line.
    void FinishGoingOffline();
    void RegisterChecksumSet(bool activateChecksum);
    void RegisterOnlineSet();
    void StartPolling();
    void StopPolling();
    bool Polling() const { return pollAt_ != kNever; }
    // Makes the line for the link text and opens the link on it; false when either failed.
    bool OpenLine();
    void OpenedLine();
    void ClosedLine();
    void WatchForDevice();
    void CheckDeviceReturn();
    void CheckChecksumRetry(LinkTime now);
    void Log(const std::string& text);

    ConnectionView& view_;
    SessionHost& host_;
    LinkClock clock_;
    std::unique_ptr<TransportRegistry> ownRegistry_;
    const TransportRegistry* registry_;
    CLogSink* log_ = nullptr;

    Phase phase_ = Phase::Idle;
    AfterOffline after_ = AfterOffline::Idle;
    bool terminalMode_ = false;
    bool errorHistoryRequested_ = false;
    bool awaitingChecksum_ = false;
    LineWatch lineWatch_;
    DevicePresence devicePresent_;
    DeviceReturnWatch deviceWatch_;

    LinkTime pollAt_ = kNever;  // kNever: not polling
    LinkTime exitAt_ = kNever;
    LinkTime checksumIdleSince_ = kNever;
    LinkTime armed_ = kNever;
    bool inService_ = false;
    int busy_ = 0;
    bool serviceAgain_ = false;

    // The line under the link: made for each opening, let go when the link closes. Declared
    // before the link, which uses it until its own end.
    std::unique_ptr<Transport> line_;
    CDeviceLink link_;
    std::string portName_ = "COM1";
    DeviceVersion version_;
    std::string versionText_;

    std::deque<std::pair<void (DeviceSession::*)(const std::string&), std::string>> pending_;
    CErrorRequest error_;
    CRemoteRequest remote_;
    CChecksumRequest checksum_;
    CVersionRequest versionRequest_;
    std::vector<CRequest*> pageRequests_;
    CRequestList list_;
};

// Heads below the unsupported hardware code.
bool IsSupportedHardware(const DeviceVersion& version);

}  // namespace korva
