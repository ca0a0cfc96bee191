#pragma once
// The main window's control of the link: from a chosen port through checksum negotiation and
// remote mode to steady polling, and back out on a lost head, a port change, terminal mode and
// exit. Owns the link, the eleven requests and the request list; draws nothing itself.

#include <functional>
#include <string>

#include "app/ConnectionView.h"
#include "link/DeviceLink.h"
#include "link/RequestList.h"
#include "link/RequestSet.h"

namespace korva {

class CLogSink;
class CommandTarget;

class CConnectionSequence {
public:
    enum Timer {
        kCommandPump = 1,
        kRequestTick = 2,
        kLinkTick = 3,
        kExitLimit = 4,
        kReceiveDispatch = 5,
        kTerminalStatus = 6,
    };
    static constexpr int kPumpPeriodMs = 100;
    static constexpr int kLinkTickPeriodMs = 50;
    static constexpr int kExitLimitMs = 5000;
    // While lines wait, the receive dispatch comes back at once (0 ms: as soon as the window has
    // delivered what the previous line notified), so that it keeps up with anything the line
    // carries while each request still sees one line at a time.
    static constexpr int kHurriedDispatchMs = 0;
    // After a lost connection whose port has disappeared (a pulled USB adapter), the port is
    // looked for once a second, and opened again when it is back.
    static constexpr int kDeviceWatchTicks = 1000 / kLinkTickPeriodMs;
    // A device node that has just come back may not be usable at once (its permissions are set
    // a moment later): so many opens are tried before waiting for the next return.
    static constexpr int kReturnAttempts = 3;
    // The checksum query is asked again after so many link ticks without a conclusive answer
    // while nothing else is in flight (an answer garbled by noise concludes nothing, and a head
    // that keeps talking never lets the silence watchdog end the wait).
    static constexpr int kChecksumRetryTicks = 1000 / kLinkTickPeriodMs;

    // Whether the device behind a port name exists right now. Tests inject their own.
    using DevicePresence = std::function<bool(const std::string& portName)>;

    CConnectionSequence(ConnectionView& view, TimerHost& timers);
    CConnectionSequence(const CConnectionSequence&) = delete;
    CConnectionSequence& operator=(const CConnectionSequence&) = delete;

    // Wiring, once: who hears the checksum, remote, error and version answers, and where the
    // log lines go (also the link's).
    void SetNotificationTarget(CommandTarget* target);
    void SetLogSink(CLogSink* sink);
    void SetDevicePresence(DevicePresence presence) { devicePresent_ = std::move(presence); }

    // Operator and notification entry points.
    void OnPortChoice(const std::string& chosenName);
    void OnCommand(int id);  // 104, 105, 106, 118
    void OnTimer(int id);
    void OnTerminalCommand();
    void OnNormalCommand();
    void OnExit();

    // The steps, callable alone for tests.
    void ConnectPort();
    void GoOffline();

    // Initial port name, from the stored setting (may be empty).
    void SetPortName(const std::string& name) { portName_ = name; }
    const std::string& PortName() const { return portName_; }
    const std::string& VersionText() const { return versionText_; }
    bool IsOnline() const { return online_; }
    bool IsGoingOffline() const { return goingOffline_; }
    bool IsTerminalMode() const { return terminalMode_; }
    bool IsExiting() const { return exitAfterOffline_; }
    int LinkTickCounter() const { return counter_; }
    // A lost port's device is being watched for its return.
    bool IsWatchingDevice() const { return watchingDevice_; }

    CDeviceLink& Link() { return link_; }
    CRequestList& Requests() { return list_; }
    // Every request kind, for the pages that borrow one.
    CRequestSet& RequestSet() { return requests_; }
    CStatusRequest& StatusRequest() { return requests_.status; }
    CLevelRequest& LevelRequest() { return requests_.level; }
    CDateTimeRequest& DateTimeRequest() { return requests_.dateTime; }
    CTimerRequest& TimerRequest() { return requests_.timer; }
    CGainRequest& GainRequest() { return requests_.gain; }
    CBeamStopRequest& BeamStopRequest() { return requests_.beamStop; }
    CScanfailRequest& ScanfailRequest() { return requests_.scanfail; }

private:
    void CheckCheckSum();
    void OnReceiveChecksum();
    void OnReceiveRemote();
    void OnReceiveError();
    void OnVersion();
    void Reconnect();
    void ResetDisplay();
    void ShowTerminal();
    void CloseProgram();
    void ShowTryToConnect();
    // The end of going offline, on the head's last answer or on a lost line.
    void FinishGoingOffline();
    void RegisterChecksumSet(bool activateChecksum);
    void RegisterOnlineSet();
    void StartPolling();
    void StopPolling();

    void PumpCommand();
    void DispatchReceived();
    void SetDispatchHurried(bool hurried);
    void WatchForDevice();
    void RetryChecksumQuery();
    void CheckDeviceReturn();
    void AdvanceLink();
    void Log(const std::string& text);

    ConnectionView& view_;
    TimerHost& timers_;
    CLogSink* log_ = nullptr;

    bool goingOffline_ = false;
    bool reconnectAfterOffline_ = false;
    bool exitAfterOffline_ = false;
    bool terminalMode_ = false;
    bool online_ = false;
    bool inTimerHandler_ = false;
    bool errorHistoryRequested_ = false;
    bool dispatchHurried_ = false;
    bool watchingDevice_ = false;
    int watchTicks_ = 0;
    bool awaitingChecksum_ = false;
    int checksumTicks_ = 0;
    int returnAttemptsLeft_ = 0;
    DevicePresence devicePresent_;

    CDeviceLink link_;
    std::string portName_ = "COM1";
    std::string versionText_;
    int counter_ = 0;
    int counterStep_ = 100;

    CRequestSet requests_;
    CRequestList list_;
};

}  // namespace korva
