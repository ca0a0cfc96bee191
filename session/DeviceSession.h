#pragma once
// The one conversation with the head: from a chosen port through checksum negotiation and
// remote mode to steady polling, and back out on a lost head, a port change, terminal mode and
// exit. Owns the link, its own requests and the request list, serves the pages' requests it is
// handed, hands every accepted reply line to its owner, and runs on events: bytes on the line, a
// command from a page, and the one deadline it asks its host for. Draws nothing itself.

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "link/CommandTarget.h"
#include "link/DeviceLink.h"
#include "link/LinkClock.h"
#include "link/RequestList.h"
#include "session/ChecksumRequest.h"
#include "session/ConnectionView.h"
#include "session/ErrorRequest.h"
#include "session/RemoteRequest.h"
#include "session/SessionHost.h"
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
    // After a lost connection whose port has disappeared (a pulled USB adapter), the port is
    // looked for once a second, and opened again when it is back.
    static constexpr LinkDuration kDeviceWatchPeriod{1000};
    // A device node that has just come back may not be usable at once (its permissions are set
    // a moment later): so many opens are tried before waiting for the next return.
    static constexpr int kReturnAttempts = 3;
    // The checksum query is asked again after this long without a conclusive answer while
    // nothing else is in flight (an answer garbled by noise concludes nothing, and a head that
    // keeps talking never lets the silence watchdog end the wait).
    static constexpr LinkDuration kChecksumRetry{1000};

    // Whether the device behind a port name exists right now. Tests inject their own.
    using DevicePresence = std::function<bool(const std::string& portName)>;

    DeviceSession(ConnectionView& view, SessionHost& host, LinkClock clock = SteadyNow);
    ~DeviceSession();
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    void SetLogSink(CLogSink* sink);
    void SetDevicePresence(DevicePresence presence) { devicePresent_ = std::move(presence); }

    // Operator entry points.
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

    // Initial port name, from the stored setting (may be empty).
    void SetPortName(const std::string& name) { portName_ = name; }
    const std::string& PortName() const { return portName_; }
    const std::string& VersionText() const { return versionText_; }
    Phase CurrentPhase() const { return phase_; }
    AfterOffline After() const { return after_; }
    bool IsOnline() const { return phase_ == Phase::Online; }
    bool IsGoingOffline() const { return phase_ == Phase::GoingOffline; }
    // The operator's choice in the Mode menu; the line follows it once the head is let go.
    bool IsTerminalMode() const { return terminalMode_; }
    // The line is open in terminal mode and passes lines unchanged.
    bool IsRaw() const { return phase_ == Phase::Raw; }
    bool IsExiting() const { return after_ == AfterOffline::Exit || phase_ == Phase::Ended; }
    // A lost port's device is being watched for its return.
    bool IsWatchingDevice() const { return watchingDevice_; }
    // The deadline last handed to the host (kNever: none).
    LinkTime ArmedDeadline() const { return armed_; }

    CDeviceLink& Link() { return link_; }
    CRequestList& Requests() { return list_; }
    // The pages' requests in sending order, registered online after the session's own remote,
    // error and version requests. Handed over before the line is opened; the caller owns them
    // and keeps them alive as long as the session.
    void SetPageRequests(std::vector<CRequest*> requests) { pageRequests_ = std::move(requests); }
    const std::vector<CRequest*>& PageRequests() const { return pageRequests_; }

private:
    // The session's own requests (checksum, remote, error, version) notify it here; their
    // notifications are handled after the line that caused them has been offered to every
    // request, never inside the reply dispatch.
    class OwnEvents : public CommandTarget {
    public:
        void Post(int id, const std::string& text) override { events.emplace_back(id, text); }
        std::deque<std::pair<int, std::string>> events;
    };

    // Every entry point runs as one round: whatever it changed is served once, at its end.
    struct Round {
        explicit Round(DeviceSession& s) : session(s) { ++session.busy_; }
        ~Round() {
            if (--session.busy_ == 0) session.Service();
        }
        DeviceSession& session;
    };

    void RequestService();
    void Service();
    void Deliver();
    void HandleOwnEvents();
    void RunDueTimes(LinkTime now);
    void Pump();
    void Rearm();

    void CheckCheckSum();
    void OnReceiveChecksum();
    void OnReceiveRemote();
    void OnReceiveError(const std::string& text);
    void OnVersion();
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
    void OpenedLine();
    void ClosedLine();
    void WatchForDevice();
    void CheckDeviceReturn();
    void CheckChecksumRetry(LinkTime now);
    void Log(const std::string& text);

    ConnectionView& view_;
    SessionHost& host_;
    LinkClock clock_;
    CLogSink* log_ = nullptr;

    Phase phase_ = Phase::Idle;
    AfterOffline after_ = AfterOffline::Idle;
    bool terminalMode_ = false;
    bool errorHistoryRequested_ = false;
    bool polling_ = false;
    bool watchingDevice_ = false;
    bool awaitingChecksum_ = false;
    bool lineFailed_ = false;
    bool watchingWritable_ = false;
    int returnAttemptsLeft_ = 0;
    DevicePresence devicePresent_;

    LinkTime pollAt_ = kNever;
    LinkTime exitAt_ = kNever;
    LinkTime watchAt_ = kNever;
    LinkTime checksumIdleSince_ = kNever;
    LinkTime armed_ = kNever;
    bool inService_ = false;
    bool ended_ = false;
    int busy_ = 0;
    bool serviceAgain_ = false;

    CDeviceLink link_;
    std::string portName_ = "COM1";
    std::string versionText_;

    OwnEvents ownEvents_;
    CErrorRequest error_;
    CRemoteRequest remote_;
    CChecksumRequest checksum_;
    CVersionRequest version_;
    std::vector<CRequest*> pageRequests_;
    CRequestList list_;
};

}  // namespace korva
