#include "remote/RemoteLink.h"

#include <arpa/inet.h>

#include <utility>

#include "link/LogSink.h"
#include "remote/LogLimiter.h"
#include "remote/RemoteAddress.h"
#include "remote/RpcClient.h"
#include "remote/RpcPdu.h"
#include "remote/RpcStubs.h"
#include "remote/SocketIo.h"

namespace korva {

CRemoteLink::CRemoteLink() : CRemoteLink(Settings{}) {}

namespace {

// The canonical dotted form of an IPv4 address written as one; empty for anything else (a host
// name, which only the resolver can turn into an address).
std::string DottedAddress(const std::string& text) {
    in_addr address{};
    if (::inet_pton(AF_INET, text.c_str(), &address) != 1) return {};
    return rpc::AddressText(address);
}

}  // namespace

CallbackHub::Settings CRemoteLink::HubSettings(const Settings& settings) {
    CallbackHub::Settings hub;
    hub.address = settings.callbackAddress;
    hub.port = settings.callbackPort;
    return hub;
}

CRemoteLink::CRemoteLink(Settings settings, std::shared_ptr<CallbackHub> hub)
    : settings_(std::move(settings)),
      hub_(hub ? std::move(hub) : std::make_shared<CallbackHub>(HubSettings(settings_))) {
    worker_ = std::thread(&CRemoteLink::WorkerLoop, this);
}

CRemoteLink::~CRemoteLink() {
    // Ends the session even when it was started without Open: a claim left at the hub would
    // name a link that is gone.
    Stop();
    {
        std::lock_guard<std::mutex> lock(jobsMutex_);
        quitting_ = true;
    }
    jobsChanged_.notify_all();
    worker_.join();
    hub_->Forget(this);
}

void CRemoteLink::SetAddresses(const std::string& remoteAddressText,
                               const std::string& clientAddressText) {
    remoteText_ = remoteAddressText;
    clientText_ = clientAddressText;
}

void CRemoteLink::SetRelayNotify(std::function<void()> notify) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    notify_ = std::move(notify);
}

// ---- the worker ----

void CRemoteLink::Post(Job job, bool isSend) {
    {
        std::lock_guard<std::mutex> lock(jobsMutex_);
        jobs_.push_back(std::move(job));
        if (isSend) ++waitingSends_;
    }
    jobsChanged_.notify_all();
}

void CRemoteLink::WorkerLoop() {
    std::unique_lock<std::mutex> lock(jobsMutex_);
    for (;;) {
        jobsChanged_.wait(lock, [this] { return quitting_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        job();
        lock.lock();
        busy_ = false;
        jobsChanged_.notify_all();
    }
}

bool CRemoteLink::WaitIdle(int ms) {
    std::unique_lock<std::mutex> lock(jobsMutex_);
    return jobsChanged_.wait_for(lock, std::chrono::milliseconds(ms),
                                 [this] { return jobs_.empty() && !busy_; });
}

// ---- a session with the relay: attach, send, detach ----

bool CRemoteLink::Start(const std::string& name, const std::string& clientAddressText,
                        std::int32_t number, const std::string& remoteAddressText) {
    bool holding = false;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        holding = ticket_ != 0;
    }
    // A session still holding its relay is ended first, detach and all.
    if (holding) Stop();

    name_ = name;
    number_ = number;
    remoteText_ = remoteAddressText;
    clientText_ = clientAddressText;
    address_ = ParseClientAddress(clientAddressText);

    // An address as written is claimed here, so that a relay another link uses is refused before
    // the call returns; a host name is claimed on the worker once it is resolved.
    std::string refusal;
    CallbackHub::Ticket ticket = 0;
    const std::string dotted = DottedAddress(remoteText_);
    if (!dotted.empty()) ticket = hub_->Claim(dotted, this, refusal);

    rpc::RelayArguments args;
    args.address = address_;
    args.number = number_;
    args.name = name_;
    std::uint64_t session = 0;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        session = ++session_;
        ticket_ = ticket;
        refusal_ = refusal;
        attachFinished_ = !refusal.empty();
        attachAccepted_ = false;
        failurePending_ = false;
        backoffUntil_ = {};
        received_.clear();
    }
    if (!refusal.empty()) {
        lastError_ = refusal;
        return false;
    }
    Post([this, session, host = remoteText_, ticket, stub = rpc::EncodeRelayAttach(args)] {
        Attach(session, host, ticket, stub);
    });

    std::unique_lock<std::mutex> lock(stateMutex_);
    attachDone_.wait_for(lock, std::chrono::milliseconds(settings_.startWaitMs),
                         [&] { return session_ != session || attachFinished_; });
    return session_ == session && attachAccepted_;
}

void CRemoteLink::Attach(std::uint64_t session, const std::string& host, CallbackHub::Ticket ticket,
                         const rpc::Bytes& stub) {
    std::string refusal;
    rpc::CallOutcome outcome;
    if (ticket == 0) {
        // A host name: resolved once here, and the relay behind it claimed before it is called.
        in_addr address{};
        std::string reason;
        if (!rpc::ResolveIpv4(host, address, reason)) {
            outcome.error = "resolve " + host + ": " + reason;
        } else {
            ticket = hub_->Claim(rpc::AddressText(address), this, refusal);
            bool current = false;
            {
                std::lock_guard<std::mutex> lock(stateMutex_);
                current = session_ == session;
                if (current && ticket != 0) ticket_ = ticket;
                if (current && ticket == 0) refusal_ = refusal;
            }
            if (!current) {
                // Stopped before it began: nothing was sent, nothing is held.
                if (ticket != 0) hub_->Release(ticket);
                return;
            }
            if (ticket == 0) outcome.error = refusal;
        }
    }
    if (ticket != 0) {
        rpc::CallTarget target{
            host, settings_.relayPort, {}, settings_.connectTimeoutMs, settings_.callTimeoutMs};
        outcome = rpc::CallProcedure(target, rpc::kRelayInterface, rpc::op::kRelayAttach, stub);
    }
    std::string serverError;
    bool serving = false;
    bool current = false;
    if (outcome.ok) {
        {
            // A Stop that came while the relay was answering has ended this session: its
            // replies are not wanted any more (and the hub no longer takes them).
            std::lock_guard<std::mutex> lock(stateMutex_);
            current = session_ == session;
        }
        serving = current && hub_->Activate(ticket, serverError);
    }
    std::lock_guard<std::mutex> lock(stateMutex_);
    if (session_ == session) {
        attachFinished_ = true;
        attachAccepted_ = outcome.ok;
    }
    if (!outcome.ok) {
        ++failures_;
        failurePending_ = true;
        failure_ = outcome.error;
        backoffUntil_ =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(settings_.backoffMs);
        logLines_.push_back("Remote: " + outcome.error);
    } else if (current && !serving && !serverError.empty()) {
        // Texts can still be sent, but no reply will arrive.
        logLines_.push_back("Remote: callback server: " + serverError);
    }
    attachDone_.notify_all();
}

long CRemoteLink::SendText(const std::string& text) {
    outgoing_ = text;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        if (!refusal_.empty() && !failurePending_) {
            // Whatever we sent would reach the head of the link that uses the relay.
            lastError_ = refusal_;
            return 0;
        }
        if (failurePending_) {
            // The failure of an earlier call is this write's answer; the text is not sent.
            failurePending_ = false;
            lastError_ = failure_;
            return 0;
        }
        if (std::chrono::steady_clock::now() < backoffUntil_) {
            lastError_ = "waiting after a failed call: " + failure_;
            return 0;
        }
    }
    {
        std::lock_guard<std::mutex> lock(jobsMutex_);
        if (waitingSends_ >= kMaxWaitingCalls) {
            lastError_ =
                "relay does not keep up: " + std::to_string(waitingSends_) + " calls waiting";
            return 0;
        }
    }
    rpc::RelayArguments args;
    args.address = address_;
    args.number = number_;
    args.name = name_;
    args.text = text;
    std::uint64_t epoch = 0;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        epoch = failures_;
    }
    Post(
        [this, epoch, host = remoteText_, stub = rpc::EncodeRelaySend(args)] {
            {
                std::lock_guard<std::mutex> lock(jobsMutex_);
                --waitingSends_;
                // On the way out only the detach still matters: a hung relay must not hold
                // up the program's exit call after call.
                if (quitting_) return;
            }
            {
                // Sends queued before a failure would only wait out the same time-out one
                // after the other; they are dropped like bytes on a broken line, and the link
                // repeats what was not acknowledged.
                std::lock_guard<std::mutex> lock(stateMutex_);
                if (failures_ != epoch) return;
            }
            rpc::CallTarget target{
                host, settings_.relayPort, {}, settings_.connectTimeoutMs, settings_.callTimeoutMs};
            const rpc::CallOutcome outcome =
                rpc::CallProcedure(target, rpc::kRelayInterface, rpc::op::kRelaySend, stub);
            if (!outcome.ok) NoteFailure(outcome.error);
        },
        true);
    return static_cast<long>(text.size());
}

void CRemoteLink::NoteFailure(const std::string& reason) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    ++failures_;
    failurePending_ = true;
    failure_ = reason;
    backoffUntil_ =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(settings_.backoffMs);
    logLines_.push_back("Remote: " + reason);
}

void CRemoteLink::Stop() {
    rpc::RelayArguments args;
    args.address = address_;
    args.number = number_;
    args.name = name_;
    CallbackHub::Ticket ticket = 0;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        ++session_;
        ticket = std::exchange(ticket_, 0);
        attachDone_.notify_all();
    }
    // Replies of this session must not reach the next one: none is taken after this, and what
    // came before is dropped.
    if (ticket != 0) hub_->Deactivate(ticket);
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        received_.clear();
    }
    // Without a claim nothing was attached; a detach would only reach a relay another link
    // uses, which cannot tell us apart.
    if (ticket == 0) return;
    Post([this, ticket, host = remoteText_, stub = rpc::EncodeRelayAttach(args)] {
        rpc::CallTarget target{
            host, settings_.relayPort, {}, settings_.connectTimeoutMs, settings_.callTimeoutMs};
        // Whether the relay heard us does not change what we do.
        rpc::CallProcedure(target, rpc::kRelayInterface, rpc::op::kRelayDetach, stub);
        // Only now may another link claim the relay: its attach cannot be overtaken by our
        // detach.
        hub_->Release(ticket);
    });
}

// ---- the callback hub's calls ----

std::uint32_t CRemoteLink::OnRelayCall(std::uint16_t opnum, const rpc::Bytes& stub) {
    if (opnum != rpc::op::kCallbackText) return rpc::status::kOperationOutOfRange;
    std::string text;
    if (!rpc::DecodeCallbackText(stub, text)) return rpc::status::kBadStubData;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        if (received_.size() + text.size() > kMaxBufferedBytes) {
            logLines_.push_back("Remote: relayed text dropped, " +
                                std::to_string(received_.size()) + " bytes not yet read");
            return 0;
        }
        received_ += text;
        // Under the lock: once SetRelayNotify(nullptr) or Stop has returned, no notification
        // is on its way to an owner that may be gone.
        if (notify_) notify_();
    }
    return 0;
}

void CRemoteLink::OnServerLog(const std::string& line) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    logLines_.push_back("Remote: callback server: " + line);
}

bool CRemoteLink::CallbackServing() const {
    CallbackHub::Ticket ticket = 0;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        ticket = ticket_;
    }
    return hub_->Serves(ticket);
}

std::uint16_t CRemoteLink::CallbackPort() const {
    return hub_->Port();
}

// ---- Transport ----

bool CRemoteLink::Open(const std::string& /*portName*/) {
    FlushLog();
    if (open_) Stop();
    lastError_.clear();
    Start(kName, clientText_, kNumber, remoteText_);
    std::string refusal;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        refusal = refusal_;
    }
    if (!refusal.empty()) {
        Stop();
        open_ = false;
        lastError_ = refusal;
        FlushLog();
        return false;
    }
    open_ = true;
    return true;
}

bool CRemoteLink::Close() {
    if (open_) Stop();
    open_ = false;
    FlushLog();
    return true;
}

long CRemoteLink::Read(char* buffer, long capacity) {
    FlushLog();
    if (!open_) return -1;
    if (capacity <= 0) return 0;
    std::lock_guard<std::mutex> lock(stateMutex_);
    const std::size_t count =
        std::min<std::size_t>(received_.size(), static_cast<std::size_t>(capacity));
    received_.copy(buffer, count);
    received_.erase(0, count);
    return static_cast<long>(count);
}

long CRemoteLink::Write(const char* buffer, long count) {
    FlushLog();
    if (!open_) return -1;
    if (count <= 0) return 0;
    const long sent = SendText(std::string(buffer, static_cast<std::size_t>(count)));
    return sent > 0 ? sent : -1;
}

void CRemoteLink::FlushLog() {
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        lines.swap(logLines_);
    }
    if (logSink_ == nullptr) return;
    for (const std::string& line : lines) logSink_->Append(line);
}

}  // namespace korva
