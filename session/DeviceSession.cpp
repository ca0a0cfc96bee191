#include "session/DeviceSession.h"

#include <algorithm>

#include "link/LogSink.h"
#include "link/Numbers.h"
#include "session/StatusLines.h"

namespace korva {

namespace {
// The requests poll on this counter value.
constexpr int kPollCounter = 1000;

std::unique_ptr<TransportRegistry> StandardRegistry() {
    return std::make_unique<TransportRegistry>(MakeStandardRegistry());
}
}  // namespace

DeviceSession::DeviceSession(ConnectionView& view, SessionHost& host, LinkClock clock,
                             const TransportRegistry* registry)
    : view_(view),
      host_(host),
      clock_(clock),
      ownRegistry_(registry ? nullptr : StandardRegistry()),
      registry_(registry ? registry : ownRegistry_.get()),
      lineWatch_(host),
      devicePresent_([this](const std::string& spec) { return registry_->DevicePresent(spec); }),
      link_(clock),
      versionText_(VersionLineNotAvailable()),
      versionRequest_(version_) {
    list_.RestartNumbering();
    checksum_.SetLineHandler(
        [this](const std::string& line) { Later(&DeviceSession::OnReceiveChecksum, line); });
    remote_.SetLineHandler(
        [this](const std::string& line) { Later(&DeviceSession::OnReceiveRemote, line); });
    error_.SetLineHandler(
        [this](const std::string& text) { Later(&DeviceSession::OnReceiveError, text); });
    versionRequest_.SetLineHandler(
        [this](const std::string& line) { Later(&DeviceSession::OnVersion, line); });
    for (CRequest* own :
         {static_cast<CRequest*>(&checksum_), static_cast<CRequest*>(&remote_),
          static_cast<CRequest*>(&error_), static_cast<CRequest*>(&versionRequest_)})
        own->SetDeviceVersion(&version_);
    // A page that queues a command is served at once when the line is free; inside a service
    // round the round itself picks it up.
    list_.SetActivationListener([this] { RequestService(); });
}

DeviceSession::~DeviceSession() {
    list_.SetActivationListener(nullptr);
    log_ = nullptr;
    link_.SetLogSink(nullptr);
    link_.Shutdown();
    host_.WatchLine(nullptr);
}

void DeviceSession::SetPageRequests(std::vector<CRequest*> requests) {
    pageRequests_ = std::move(requests);
    for (CRequest* request : pageRequests_) request->SetDeviceVersion(&version_);
}

void DeviceSession::SetLogSink(CLogSink* sink) {
    log_ = sink;
    link_.SetLogSink(sink);
}

void DeviceSession::Log(const std::string& text) {
    if (log_) log_->Append(text);
}

// ---- operator choices ----

void DeviceSession::OnPortChoice(const std::string& chosenName) {
    InRound([&] { PortChoice(chosenName); });
}

void DeviceSession::OnTerminalCommand() {
    InRound([&] { TerminalCommand(); });
}

void DeviceSession::OnNormalCommand() {
    InRound([&] { NormalCommand(); });
}

void DeviceSession::OnExit() {
    InRound([&] { Exit(); });
}

void DeviceSession::PortChoice(const std::string& chosenName) {
    // The operator has taken over: whatever port was watched, this choice decides now.
    deviceWatch_.Stop();
    if (!chosenName.empty()) {
        portName_ = chosenName;
        view_.StorePortName(portName_);
    }
    if (terminalMode_) {
        // Not while the head is still being let go on the old port: the end of that exchange
        // opens the new one.
        if (phase_ != Phase::GoingOffline) {
            CloseRaw();
            OpenRaw();
        }
        return;
    }
    if (!link_.IsOpen()) {
        ShowTryToConnect();
        ConnectPort();
    } else if (phase_ == Phase::Online) {
        // The new port is opened once the head has left remote mode on the old one.
        GoOffline(AfterOffline::Reconnect);
    } else if (phase_ == Phase::GoingOffline) {
        // Already letting go: the new port follows.
        if (after_ != AfterOffline::Exit) after_ = AfterOffline::Reconnect;
    } else {
        ShowTryToConnect();
        link_.Disconnect();
        ClosedLine();
        ResetDisplay();
        ConnectPort();
    }
}

void DeviceSession::TerminalCommand() {
    if (terminalMode_ || !link_.IsOpen() || phase_ != Phase::Online) return;
    view_.CheckTerminalMenu(true);
    terminalMode_ = true;
    GoOffline(AfterOffline::Terminal);
    // The line is handed to the terminal once the head has left remote mode.
    ShowTerminal();
}

void DeviceSession::NormalCommand() {
    if (!terminalMode_) return;
    deviceWatch_.Stop();
    view_.CheckTerminalMenu(false);
    CloseRaw();
    view_.ShowOnTicker("Try to connect ...", line_bg::kFirst);
    terminalMode_ = false;
    view_.ShowTerminalPage(false);
    view_.ShowPage(SessionPage::Startlogo);
    // Still letting go of the head (Normal came within the "/REMOTE-" and "!CHK-" exchange):
    // the port cannot be opened yet, so connect again as soon as the exchange is over, or the
    // panel would sit at "Try to connect ..." without trying.
    if (phase_ == Phase::GoingOffline) after_ = AfterOffline::Reconnect;
    ConnectPort();
}

void DeviceSession::Exit() {
    if (IsExiting()) return;
    after_ = AfterOffline::Exit;
    deviceWatch_.Stop();
    view_.HideWindow();
    exitAt_ = clock_() + kExitLimit;
    // In terminal mode the head has been let go already.
    if (phase_ == Phase::Raw) CloseRaw();
    if (phase_ == Phase::GoingOffline) return;  // the exchange under way ends the program
    if (link_.IsOpen())
        GoOffline(AfterOffline::Exit);
    else
        CloseProgram();
}

void DeviceSession::SendRaw(const std::string& text) {
    InRound([&] {
        if (phase_ == Phase::Raw) link_.QueueSend(Command(text));
    });
}

// ---- the steps ----

void DeviceSession::ShowTryToConnect() {
    view_.StopTicker();
    view_.SetTickerAllowed(false);
    view_.ShowOnTicker("Try to connect ...", line_bg::kFirst);
}

void DeviceSession::ConnectPort() {
    if (link_.IsOpen()) return;
    Log("Connect!");
    view_.SetTickerAllowed(true);
    link_.SetChecksumMode(false);
    if (OpenLine()) {
        deviceWatch_.Stop();
        OpenedLine();
        CheckCheckSum();
        return;
    }
    view_.SetTickerAllowed(false);
    view_.ShowOnTicker(PortNotAvailableText(registry_->PortBoxName(portName_)), line_bg::kFirst);
}

bool DeviceSession::OpenLine() {
    std::string problem;
    line_ = registry_->Make(portName_, log_, &problem);
    if (line_ && link_.Connect(*line_, portName_)) return true;
    if (line_) problem = link_.LastOpenError();
    line_.reset();
    if (!problem.empty()) Log("Open " + portName_ + ": " + problem);
    return false;
}

void DeviceSession::OpenedLine() {
    lineWatch_.Opened(link_.Line());
}

void DeviceSession::ClosedLine() {
    lineWatch_.Closed();
    // The link has let go of it.
    if (!link_.IsOpen()) line_.reset();
}

void DeviceSession::CheckCheckSum() {
    if (!link_.IsOpen()) return;
    Log("CheckCheckSum()!");
    phase_ = Phase::Checksum;
    awaitingChecksum_ = true;
    checksumIdleSince_ = kNever;
    RegisterChecksumSet(true);
    StartPolling();
}

void DeviceSession::RegisterChecksumSet(bool activateChecksum) {
    // Every path here has cleared the list already; a second registration would serve the
    // same request twice.
    if (list_.Count() > 0) list_.ClearAll();
    // Registration order is sending priority.
    list_.Register(&remote_);
    list_.Register(&error_);
    error_.SetActive(false);
    list_.Register(&checksum_);
    checksum_.SetActive(activateChecksum);
}

void DeviceSession::RegisterOnlineSet() {
    // The conversation's own first, then the pages' in the order they were handed over; each
    // page request decides itself what it asks when the head comes online.
    list_.Register(&remote_);
    list_.Register(&error_);
    list_.Register(&versionRequest_);
    versionRequest_.SetActive(true);
    for (CRequest* request : pageRequests_) {
        list_.Register(request);
        request->OnOnline();
    }
}

void DeviceSession::StartPolling() {
    pollAt_ = clock_() + kPollPeriod;
}

void DeviceSession::StopPolling() {
    pollAt_ = kNever;
}

void DeviceSession::OnReceiveChecksum(const std::string&) {
    awaitingChecksum_ = false;
    link_.SetChecksumMode(checksum_.UseChecksum());
    Log("OnReceiveChecksum()!");
    if (!link_.IsOpen()) return;
    if (phase_ != Phase::GoingOffline) {
        phase_ = Phase::Remote;
        link_.QueueSend(Command("/REMOTE+").CoalescedBy("/REMOTE").AwaitingAcknowledge());
        return;
    }
    FinishGoingOffline();
}

void DeviceSession::FinishGoingOffline() {
    StopPolling();
    list_.ClearAll();
    link_.Disconnect();
    ClosedLine();
    phase_ = Phase::Idle;
    const AfterOffline after = after_;
    after_ = AfterOffline::Idle;
    switch (after) {
        case AfterOffline::Reconnect:
            ConnectPort();
            break;
        case AfterOffline::Exit:
            after_ = AfterOffline::Exit;
            CloseProgram();
            break;
        case AfterOffline::Terminal:
        case AfterOffline::Idle:
            // Normal came back during the exchange, or the operator chose a port in terminal
            // mode: terminal mode decides.
            if (terminalMode_) OpenRaw();
            break;
    }
}

void DeviceSession::OnReceiveRemote(const std::string&) {
    Log("OnReceiveRemote()!");
    if (phase_ == Phase::GoingOffline) {
        Log("Send:!CHK-");
        link_.QueueSend(Command("!CHK-").CoalescedBy("!CHK-"));
        return;
    }
    StopPolling();
    list_.ClearAll();
    RegisterOnlineSet();
    StartPolling();
    view_.ShowPage(SessionPage::Status);
    phase_ = Phase::Online;
    view_.ShowOnTicker(std::string(), line_bg::kGreen);
    view_.OnOnline();
}

bool IsSupportedHardware(const DeviceVersion& version) {
    return LeadingDigitsAs<long>(version.hardwareCode) < DeviceSession::kUnsupportedHardwareCode;
}

void DeviceSession::OnVersion(const std::string&) {
    view_.OnVersion(version_);
    if (!IsSupportedHardware(version_)) {
        // Let go first: the operator's box must not hold the head in remote mode.
        GoOffline(AfterOffline::Idle);
        view_.ReportDeviceNotSupported();
        return;
    }
    versionText_ = VersionLine(version_.laserVersion, version_.hardwareRevision);
}

void DeviceSession::GoOffline(AfterOffline after) {
    // Leaving the program outranks every other wish.
    if (after_ != AfterOffline::Exit) after_ = after;
    const bool wasOnline = phase_ == Phase::Online;
    StopPolling();
    list_.ClearAll();
    link_.ResetQueues();
    if (!terminalMode_) view_.ShowPage(SessionPage::Startlogo);
    view_.BlankStatusLines();
    ShowTryToConnect();
    versionText_ = VersionLineNotAvailable();
    if (wasOnline) view_.OnOffline();
    Log("Send:/REMOTE-");
    link_.QueueSend(Command("/REMOTE-").CoalescedBy("/REMOTE").AnsweredBy("/REMOTE-"));
    phase_ = Phase::GoingOffline;
    RegisterChecksumSet(false);
    StartPolling();
}

void DeviceSession::OnConnectionLost() {
    Log("OnReceiveError(Connection-Error)");
    StopPolling();
    list_.ClearAll();
    link_.ResetQueues();
    link_.Shutdown();
    ClosedLine();
    // A head that comes back may be another one, with an error history of its own.
    errorHistoryRequested_ = false;
    if (phase_ == Phase::GoingOffline) {
        FinishGoingOffline();
        return;
    }
    // The head is gone, so the panel is no longer online: a port change or the terminal
    // command must not start a hand-over with nobody listening.
    const bool wasOnline = phase_ == Phase::Online;
    phase_ = Phase::Idle;
    view_.StopTicker();
    view_.ShowOnTicker("Laser not responding!", line_bg::kFirst);
    view_.BlankStatusLines();
    view_.ShowPage(SessionPage::Startlogo);
    if (wasOnline) view_.OnOffline();
    view_.OnConnectionLost();
    Reconnect();
    WatchForDevice();
}

void DeviceSession::OnReceiveError(const std::string& text) {
    Log("OnReceiveError(" + text + ")");
    const ErrorRoute route = RouteErrorText(text);
    switch (route.kind) {
        case ErrorRoute::ErrorOutput:
            view_.OnErrorOutput(route.text);
            if (!errorHistoryRequested_) {
                view_.ShowErrorHistory();
                errorHistoryRequested_ = true;
                link_.QueueSend(Command("/EO D").CoalescedBy("/EO D").AnsweredBy("/EO D"));
            }
            return;
        case ErrorRoute::ErrorAnswer:
            view_.OnErrorAnswer(route.text);
            return;
        case ErrorRoute::Ignore:
            return;
    }
}

void DeviceSession::Reconnect() {
    view_.StorePortName(portName_);
    if (terminalMode_) {
        OpenRaw();
    } else if (!link_.IsOpen()) {
        ConnectPort();
    } else if (phase_ == Phase::Online) {
        GoOffline(AfterOffline::Reconnect);
    } else {
        ShowTryToConnect();
    }
}

void DeviceSession::WatchForDevice() {
    // Only a port that could not be reopened because its device has gone is watched; a device
    // that is there but refuses (busy, no permission) is left to the operator, as is a port
    // that was missing from the start.
    if (link_.IsOpen() || terminalMode_ || IsExiting() || !registry_->HasDevice(portName_)) return;
    if (!devicePresent_ || devicePresent_(portName_)) return;
    deviceWatch_.Start(clock_());
    Log("Watching for " + portName_ + " to come back");
}

void DeviceSession::CheckDeviceReturn() {
    if (link_.IsOpen() || terminalMode_ || IsExiting()) {
        deviceWatch_.Stop();
        return;
    }
    if (!deviceWatch_.Due(clock_(), devicePresent_(portName_))) return;
    Log(portName_ + " is back: connecting again");
    ShowTryToConnect();
    ConnectPort();
    if (link_.IsOpen()) deviceWatch_.Stop();
}

void DeviceSession::ResetDisplay() {
    StopPolling();
    list_.ClearAll();
    link_.ResetQueues();
    phase_ = link_.IsOpen() ? Phase::Checksum : Phase::Idle;
    view_.BlankStatusLines();
}

void DeviceSession::ShowTerminal() {
    if (!terminalMode_) return;
    view_.ShowTerminalPage(true);
    const bool raw = phase_ == Phase::Raw;
    view_.SetTerminalConnected(raw);
    view_.ShowOnTicker(raw ? "Terminal online" : "Terminal not connected",
                       raw ? line_bg::kGreen : line_bg::kFirst);
}

void DeviceSession::OpenRaw() {
    if (!terminalMode_ || phase_ == Phase::Raw) return;
    // The terminal sends exactly what was typed: never a checksum.
    link_.SetChecksumMode(false);
    if (OpenLine()) {
        phase_ = Phase::Raw;
        OpenedLine();
    }
    ShowTerminal();
}

void DeviceSession::CloseRaw() {
    if (phase_ != Phase::Raw) return;
    phase_ = Phase::Idle;
    link_.Disconnect();
    ClosedLine();
    view_.SetTerminalConnected(false);
}

void DeviceSession::CloseProgram() {
    if (phase_ == Phase::Ended) return;
    const bool wasOnline = phase_ == Phase::Online;
    phase_ = Phase::Ended;
    exitAt_ = kNever;
    StopPolling();
    link_.Shutdown();
    ClosedLine();
    list_.ClearAll();
    host_.ArmDeadline(kNever);
    armed_ = kNever;
    if (wasOnline) view_.OnOffline();
    view_.EndProgram();
}

// ---- events and deadlines ----

void DeviceSession::OnReadable() {
    InRound([this] { ReadLine(); });
}

void DeviceSession::ReadLine() {
    // Chunk by chunk, each chunk's lines handed on before the next is read, so that none is
    // pushed out of the receive queue; bounded, so that a flood cannot hold the event loop (the
    // rest is read when the loop comes back).
    for (long total = 0; total < CDeviceLink::kReadBudget && link_.IsOpen() && !HasEnded();) {
        const long got = link_.ReadChunk();
        if (got < 0 && lineWatch_.Failed()) {
            // The silence watchdog reports it in its own time, as it would a silent head.
            Log("The line to " + portName_ + " failed");
        }
        if (got <= 0) break;
        total += got;
        Service();
        // A short read emptied the line: asking again would only find nothing. Bytes that come
        // meanwhile make the line readable again.
        if (got < CDeviceLink::kReadChunk) break;
    }
}

void DeviceSession::OnWritable() {
    // The round's service writes what waited.
    InRound([] {});
}

void DeviceSession::OnDeadline() {
    InRound([this] { armed_ = kNever; });
}

void DeviceSession::RequestService() {
    if (busy_ > 0) {
        serviceAgain_ = true;
        return;
    }
    Service();
}

void DeviceSession::Service() {
    if (HasEnded()) return;
    // Requests activated, lines sent and replies handled during a round ask for another round
    // instead of nesting one.
    if (inService_) {
        serviceAgain_ = true;
        return;
    }
    inService_ = true;
    do {
        serviceAgain_ = false;
        Deliver();
        if (HasEnded()) break;
        RunDueTimes(clock_());
        if (HasEnded()) break;
        Pump();
        link_.Service();
        // The watchdogs speak through the link's state, not through its lines: a head cannot
        // fake a lost connection with a line of text.
        if (link_.TakeConnectionLost() && link_.IsOpen() && phase_ != Phase::Raw) {
            OnConnectionLost();
            serviceAgain_ = true;
        }
    } while (serviceAgain_ && !HasEnded());
    inService_ = false;
    if (!HasEnded()) Rearm();
}

void DeviceSession::Deliver() {
    std::string line;
    while (link_.TakeReceived(line)) {
        if (line.empty()) continue;
        if (phase_ == Phase::Raw) {
            view_.ShowTerminalLine(line);
            continue;
        }
        list_.BroadcastReply(line);
        HandlePending();
        // A reaction may have closed the line (the end of going offline, a lost head): what is
        // left in the queue was cleared with it.
        if (!link_.IsOpen()) break;
    }
}

void DeviceSession::HandlePending() {
    while (!pending_.empty()) {
        const auto [handler, text] = std::move(pending_.front());
        pending_.pop_front();
        (this->*handler)(text);
    }
}

void DeviceSession::RunDueTimes(LinkTime now) {
    if (now >= exitAt_) {
        CloseProgram();
        return;
    }
    if (deviceWatch_.Watching() && now >= deviceWatch_.Next()) CheckDeviceReturn();
    if (Polling() && now >= pollAt_) {
        // Late wake-ups (a busy machine) do not make up for lost polls: the next one is a whole
        // period from now.
        pollAt_ = std::max(pollAt_ + kPollPeriod, now + kPollPeriod / 2);
        if (link_.IsOpen()) list_.BroadcastTick(kPollCounter);
    }
    CheckChecksumRetry(now);
}

void DeviceSession::CheckChecksumRetry(LinkTime now) {
    // Only a query that is no longer queued, written or waited for is asked again.
    const bool idle = awaitingChecksum_ && phase_ == Phase::Checksum && link_.IsOpen() &&
                      !checksum_.IsActive() && !link_.WaitingForAcknowledge() &&
                      link_.SendQueue().Empty();
    if (!idle) {
        checksumIdleSince_ = kNever;
        return;
    }
    if (checksumIdleSince_ == kNever) checksumIdleSince_ = now;
    if (now - checksumIdleSince_ < kChecksumRetry) return;
    checksumIdleSince_ = kNever;
    Log("CheckCheckSum() again!");
    checksum_.SetActive(true);
}

void DeviceSession::Pump() {
    if (phase_ == Phase::Raw || !link_.ReadyForCommand()) return;
    Command command;
    if (!list_.NextActiveCommand(command)) return;
    Log("Send:" + command.text + "!");
    link_.QueueSend(std::move(command));
}

void DeviceSession::Rearm() {
    if (link_.IsOpen()) lineWatch_.WantWritable(link_.WantsWritable());
    LinkTime next = std::min(
        {link_.NextDeadline(), exitAt_, deviceWatch_.Next(), link_.IsOpen() ? pollAt_ : kNever});
    if (checksumIdleSince_ != kNever) next = std::min(next, checksumIdleSince_ + kChecksumRetry);
    // A command waits only for the gap after the last line.
    if (phase_ != Phase::Raw && link_.IsOpen() && list_.HasActive() && !link_.ReadyForCommand() &&
        link_.SendQueue().Empty() && !link_.WaitingForAcknowledge())
        next = std::min(next, link_.NextLineAllowed());
    if (next == armed_) return;
    armed_ = next;
    host_.ArmDeadline(next);
}

}  // namespace korva
