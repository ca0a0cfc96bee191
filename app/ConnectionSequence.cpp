#include "app/ConnectionSequence.h"

#include <sys/stat.h>

#include "app/StatusLines.h"
#include "link/CommandTarget.h"
#include "link/DeviceVersion.h"
#include "link/LogSink.h"
#include "link/Notifications.h"
#include "link/Numbers.h"
#include "link/SafeMid.h"
#include "link/SerialPort.h"

namespace korva {

namespace {
constexpr int kUnsupportedHardwareCode = 200;
constexpr int kCounterTop = 1000;

// A device node (or the link to one) that is there; a dangling link counts as absent.
bool DeviceNodeExists(const std::string& portName) {
    const std::string path = CSerialPort::DevicePath(portName);
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}
}  // namespace

CConnectionSequence::CConnectionSequence(ConnectionView& view, TimerHost& timers)
    : view_(view),
      timers_(timers),
      devicePresent_(DeviceNodeExists),
      versionText_(VersionLineNotAvailable()) {
    list_.RestartNumbering();
    // Each request kind sets its own acknowledgement rule when it is made.
}

void CConnectionSequence::SetNotificationTarget(CommandTarget* target) {
    requests_.checksum.SetOwner(target);
    requests_.remote.SetOwner(target);
    requests_.error.SetOwner(target);
    requests_.version.SetOwner(target);
}

void CConnectionSequence::SetLogSink(CLogSink* sink) {
    log_ = sink;
    link_.SetLogSink(sink);
}

void CConnectionSequence::Log(const std::string& text) {
    if (log_) log_->Append(text);
}

// ---- operator choices ----

void CConnectionSequence::OnPortChoice(const std::string& chosenName) {
    // The operator has taken over: whatever port was watched, this choice decides now.
    watchingDevice_ = false;
    if (!chosenName.empty()) {
        portName_ = chosenName;
        view_.StorePortName(portName_);
    }
    if (terminalMode_) {
        view_.OpenTerminalLink(portName_);
        return;
    }
    if (!link_.IsOpen()) {
        ShowTryToConnect();
        ConnectPort();
    } else if (online_) {
        // The new port is opened once the head has left remote mode on the old one.
        reconnectAfterOffline_ = true;
        GoOffline();
    } else {
        ShowTryToConnect();
        link_.Disconnect();
        ResetDisplay();
        ConnectPort();
    }
}

void CConnectionSequence::OnTerminalCommand() {
    if (terminalMode_ || !link_.IsOpen() || !online_) return;
    view_.CheckTerminalMenu(true);
    terminalMode_ = true;
    GoOffline();
    // The terminal's own link usually cannot open the port yet; the end of going offline
    // shows the terminal again once the main link has let go.
    ShowTerminal();
}

void CConnectionSequence::OnNormalCommand() {
    if (!terminalMode_) return;
    watchingDevice_ = false;
    view_.CheckTerminalMenu(false);
    view_.CloseTerminalLink();
    view_.ShowOnTicker("Try to connect ...", line_bg::kFirst);
    terminalMode_ = false;
    view_.ShowTerminalPage(false);
    view_.ShowPage("Startlogo");
    timers_.StopTimer(kTerminalStatus);
    // Still letting go of the head (Normal came within the "/REMOTE-" and "!CHK-" exchange):
    // the port cannot be opened yet, so connect again as soon as the exchange is over, or the
    // panel would sit at "Try to connect ..." without trying.
    if (link_.IsOpen() && goingOffline_) reconnectAfterOffline_ = true;
    ConnectPort();
}

void CConnectionSequence::OnExit() {
    if (exitAfterOffline_) return;
    exitAfterOffline_ = true;
    reconnectAfterOffline_ = false;
    watchingDevice_ = false;
    view_.HideWindow();
    timers_.StartTimer(kExitLimit, kExitLimitMs);
    if (link_.IsOpen())
        GoOffline();
    else
        CloseProgram();
}

// ---- the steps ----

void CConnectionSequence::ShowTryToConnect() {
    view_.StopTicker();
    view_.SetTickerAllowed(false);
    view_.ShowOnTicker("Try to connect ...", line_bg::kFirst);
}

void CConnectionSequence::ConnectPort() {
    if (link_.IsOpen()) return;
    Log("Connect!");
    view_.SetTickerAllowed(true);
    link_.SetChecksumMode(false);
    if (link_.Connect(portName_)) {
        watchingDevice_ = false;
        goingOffline_ = false;
        // A new head (or the same one after a port change) has its own error history.
        errorHistoryRequested_ = false;
        timers_.StartTimer(kLinkTick, kLinkTickPeriodMs);
        CheckCheckSum();
        return;
    }
    if (!link_.LastOpenError().empty()) Log("Open " + portName_ + ": " + link_.LastOpenError());
    view_.SetTickerAllowed(false);
    view_.ShowOnTicker(PortNotAvailableText(portName_), line_bg::kFirst);
}

void CConnectionSequence::CheckCheckSum() {
    if (!link_.IsOpen()) return;
    Log("CheckCheckSum()!");
    awaitingChecksum_ = true;
    checksumTicks_ = 0;
    RegisterChecksumSet(true);
    counter_ = 0;
    StartPolling();
}

void CConnectionSequence::RegisterChecksumSet(bool activateChecksum) {
    // Every path here has cleared the list already; a second registration would serve the
    // same request twice.
    if (list_.Count() > 0) list_.ClearAll();
    requests_.RegisterChecksumPhase(list_, activateChecksum);
}

void CConnectionSequence::RegisterOnlineSet() {
    requests_.RegisterOnline(list_);
}

void CConnectionSequence::StartPolling() {
    timers_.StartTimer(kReceiveDispatch, kPumpPeriodMs);
    dispatchHurried_ = false;
    timers_.StartTimer(kCommandPump, kPumpPeriodMs);
    timers_.StartTimer(kRequestTick, kPumpPeriodMs);
}

void CConnectionSequence::StopPolling() {
    timers_.StopTimer(kCommandPump);
    timers_.StopTimer(kRequestTick);
}

void CConnectionSequence::OnCommand(int id) {
    switch (id) {
        case notify::kChecksumDone:
            OnReceiveChecksum();
            break;
        case notify::kRemoteAnswer:
            OnReceiveRemote();
            break;
        case notify::kErrorText:
            OnReceiveError();
            break;
        case notify::kVersionAnswer:
            OnVersion();
            break;
        default:
            break;
    }
}

void CConnectionSequence::OnReceiveChecksum() {
    awaitingChecksum_ = false;
    link_.SetChecksumMode(requests_.checksum.UseChecksum());
    Log("OnReceiveChecksum()!");
    if (!link_.IsOpen()) return;
    if (!goingOffline_) {
        link_.QueueSend("/REMOTE+", "/REMOTE", true, "/REMOTE+");
        return;
    }
    FinishGoingOffline();
}

void CConnectionSequence::FinishGoingOffline() {
    StopPolling();
    list_.ClearAll();
    link_.Disconnect();
    if (reconnectAfterOffline_) {
        reconnectAfterOffline_ = false;
        ConnectPort();
        return;
    }
    if (terminalMode_) ShowTerminal();
    if (exitAfterOffline_) CloseProgram();
}

void CConnectionSequence::OnReceiveRemote() {
    Log("OnReceiveRemote()!");
    if (goingOffline_) {
        Log("Send:!CHK-");
        link_.QueueSend("!CHK-", "!CHK-", false, std::string());
        return;
    }
    StopPolling();
    list_.ClearAll();
    RegisterOnlineSet();
    StartPolling();
    counter_ = 0;
    view_.ShowPage("Status");
    online_ = true;
    view_.ShowOnTicker(std::string(), line_bg::kGreen);
}

void CConnectionSequence::OnVersion() {
    const DeviceVersion& device = DeviceVersion::Current();
    if (LeadingDigitsAs<long>(device.hardwareCode) >= kUnsupportedHardwareCode) {
        GoOffline();
        view_.ReportDeviceNotSupported();
    }
    versionText_ = VersionLine(device.laserVersion, device.hardwareRevision);
}

void CConnectionSequence::GoOffline() {
    StopPolling();
    list_.ClearAll();
    link_.ResetQueues();
    if (!terminalMode_) view_.ShowPage("Startlogo");
    online_ = false;
    view_.BlankStatusLines();
    ShowTryToConnect();
    versionText_ = VersionLineNotAvailable();
    Log("Send:/REMOTE-");
    link_.QueueSend("/REMOTE-", "/REMOTE", false, "/REMOTE-");
    goingOffline_ = true;
    RegisterChecksumSet(false);
    StartPolling();
}

void CConnectionSequence::OnReceiveError() {
    const std::string text = requests_.error.TakeErrorText();
    Log("OnReceiveError(" + text + ")");
    const ErrorRoute route = RouteErrorText(text);
    switch (route.kind) {
        case ErrorRoute::ConnectionLost:
            StopPolling();
            list_.ClearAll();
            link_.ResetQueues();
            link_.Shutdown();
            errorHistoryRequested_ = false;
            if (goingOffline_) {
                FinishGoingOffline();
                return;
            }
            // The head is gone, so the panel is no longer online; keeping the flag would let a
            // port change or the terminal command start a hand-over with nobody listening.
            online_ = false;
            view_.StopTicker();
            view_.ShowOnTicker("Laser not responding!", line_bg::kFirst);
            view_.BlankStatusLines();
            view_.ShowPage("Startlogo");
            link_.Disconnect();
            Reconnect();
            WatchForDevice();
            return;
        case ErrorRoute::ErrorOutput:
            view_.OnErrorOutput(route.text);
            if (!errorHistoryRequested_) {
                view_.ShowErrorHistory();
                errorHistoryRequested_ = true;
                link_.QueueSend("/EO D", "/EO D", false, "/EO D");
            }
            return;
        case ErrorRoute::ErrorAnswer:
            view_.OnErrorAnswer(route.text);
            return;
        case ErrorRoute::Ignore:
            return;
    }
}

void CConnectionSequence::Reconnect() {
    view_.StorePortName(portName_);
    if (terminalMode_) {
        view_.OpenTerminalLink(portName_);
    } else if (!link_.IsOpen()) {
        ConnectPort();
    } else if (online_) {
        reconnectAfterOffline_ = true;
        GoOffline();
    } else {
        ShowTryToConnect();
    }
}

void CConnectionSequence::WatchForDevice() {
    // Only a port that could not be reopened because its device has gone is watched; a device
    // that is there but refuses (busy, no permission) is left to the operator, as is a port
    // that was missing from the start.
    if (link_.IsOpen() || terminalMode_ || exitAfterOffline_ || portName_ == "Remote") return;
    if (!devicePresent_ || devicePresent_(portName_)) return;
    watchingDevice_ = true;
    watchTicks_ = 0;
    returnAttemptsLeft_ = kReturnAttempts;
    Log("Watching for " + portName_ + " to come back");
    // The check rides on the link tick, which keeps running while the link is closed.
    timers_.StartTimer(kLinkTick, kLinkTickPeriodMs);
}

void CConnectionSequence::CheckDeviceReturn() {
    if (link_.IsOpen() || terminalMode_ || exitAfterOffline_) {
        watchingDevice_ = false;
        return;
    }
    if (!devicePresent_(portName_)) {
        returnAttemptsLeft_ = kReturnAttempts;
        return;
    }
    if (returnAttemptsLeft_ <= 0) return;  // back, but refusing: wait for the next return
    --returnAttemptsLeft_;
    Log(portName_ + " is back: connecting again");
    ShowTryToConnect();
    ConnectPort();
}

void CConnectionSequence::ResetDisplay() {
    StopPolling();
    list_.ClearAll();
    link_.ResetQueues();
    online_ = false;
    view_.BlankStatusLines();
}

void CConnectionSequence::ShowTerminal() {
    if (!terminalMode_) return;
    view_.ShowTerminalPage(true);
    view_.OpenTerminalLink(portName_);
    timers_.StartTimer(kTerminalStatus, kPumpPeriodMs);
}

void CConnectionSequence::CloseProgram() {
    link_.Shutdown();
    list_.ClearAll();
    view_.EndProgram();
}

// ---- timers ----

void CConnectionSequence::OnTimer(int id) {
    // A timer message that arrives while another timer action runs (behind a message box, say)
    // is dropped rather than nested.
    if (inTimerHandler_) return;
    inTimerHandler_ = true;
    switch (id) {
        case kCommandPump:
            PumpCommand();
            break;
        case kRequestTick:
            if (link_.IsOpen()) list_.BroadcastTick(counter_);
            break;
        case kLinkTick:
            AdvanceLink();
            break;
        case kExitLimit:
            CloseProgram();
            break;
        case kReceiveDispatch:
            DispatchReceived();
            break;
        case kTerminalStatus:
            if (view_.TerminalLinkConnected())
                view_.ShowOnTicker("Terminal online", line_bg::kGreen);
            else
                view_.ShowOnTicker("Terminal not connected", line_bg::kFirst);
            break;
        default:
            break;
    }
    inTimerHandler_ = false;
}

void CConnectionSequence::PumpCommand() {
    if (!link_.IsOpen()) return;
    std::string command, coalescingKey, acknowledgeKey;
    bool expectsAcknowledge = false;
    if (list_.NextActiveCommand(command, coalescingKey, expectsAcknowledge, acknowledgeKey)) {
        Log("Send:" + command + "!");
        link_.QueueSend(command, coalescingKey, expectsAcknowledge, acknowledgeKey);
    } else {
        Log("Sendfailed!");
    }
}

void CConnectionSequence::AdvanceLink() {
    counter_ += counterStep_;
    if (counter_ > kCounterTop) counter_ = 0;
    link_.Tick();
    RetryChecksumQuery();
    if (watchingDevice_ && ++watchTicks_ >= kDeviceWatchTicks) {
        watchTicks_ = 0;
        CheckDeviceReturn();
    }
}

void CConnectionSequence::RetryChecksumQuery() {
    if (!awaitingChecksum_ || goingOffline_ || !link_.IsOpen()) return;
    // Only a query that is no longer queued, written or waited for is asked again.
    if (requests_.checksum.IsActive() || link_.WaitingForAcknowledge() ||
        !link_.SendQueue().Empty()) {
        checksumTicks_ = 0;
        return;
    }
    if (++checksumTicks_ < kChecksumRetryTicks) return;
    checksumTicks_ = 0;
    Log("CheckCheckSum() again!");
    requests_.checksum.SetActive(true);
}

void CConnectionSequence::DispatchReceived() {
    // One line per turn: a request keeps only its latest reply, and its owner reads it when the
    // posted notification arrives, so a second line before that would overwrite the first.
    std::string line;
    if (link_.TakeReceived(line) && !line.empty()) list_.BroadcastReply(line);
    // The head may send faster than one line per period (a flood of unasked lines, a long
    // error history): then the next turn follows as soon as the notifications are delivered.
    SetDispatchHurried(link_.IsOpen() && !link_.ReceiveQueue().Empty());
}

void CConnectionSequence::SetDispatchHurried(bool hurried) {
    if (hurried == dispatchHurried_) return;
    dispatchHurried_ = hurried;
    timers_.StartTimer(kReceiveDispatch, hurried ? kHurriedDispatchMs : kPumpPeriodMs);
}

}  // namespace korva
