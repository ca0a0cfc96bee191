#include "remote/RemoteLink.h"

#include <utility>

#include "link/LogSink.h"
#include "remote/LogLimiter.h"
#include "remote/RemoteAddress.h"
#include "remote/RpcClient.h"
#include "remote/RpcPdu.h"
#include "remote/RpcServer.h"
#include "remote/RpcStubs.h"

namespace korva {

CRemoteLink::CRemoteLink() : CRemoteLink(Settings{}) {}

CRemoteLink::CRemoteLink(Settings settings)
    : settings_(std::move(settings)),
      relayPort_(settings_.relayPort),
      callbackPort_(settings_.callbackPort) {
    server_ = std::make_unique<rpc::RpcServer>(
        rpc::kCallbackInterface,
        [this](const std::string& peer, std::uint16_t opnum, const rpc::Bytes& stub) {
            return OnCallback(peer, opnum, stub);
        });
    // Hosts the callback server refuses or closes reach the Messages log as counts.
    server_->SetLog(std::make_shared<rpc::LogLimiter>([this](const std::string& line) {
        std::lock_guard<std::mutex> lock(stateMutex_);
        logLines_.push_back("Remote: callback server: " + line);
    }));
    worker_ = std::thread(&CRemoteLink::WorkerLoop, this);
}

CRemoteLink::~CRemoteLink() {
    if (open_) Stop();
    {
        std::lock_guard<std::mutex> lock(jobsMutex_);
        quitting_ = true;
    }
    jobsChanged_.notify_all();
    worker_.join();
    server_->Stop();
}

void CRemoteLink::SetAddresses(const std::string& remoteAddressText,
                               const std::string& clientAddressText) {
    remoteText_ = remoteAddressText;
    clientText_ = clientAddressText;
}

void CRemoteLink::SetPorts(std::uint16_t relayPort, std::uint16_t callbackPort) {
    relayPort_ = relayPort;
    callbackPort_ = callbackPort;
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
    name_ = name;
    number_ = number;
    remoteText_ = remoteAddressText;
    clientText_ = clientAddressText;
    address_ = ParseClientAddress(clientAddressText);

    rpc::RelayArguments args;
    args.address = address_;
    args.number = number_;
    args.name = name_;
    std::uint64_t session = 0;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        session = ++session_;
        attachFinished_ = false;
        attachAccepted_ = false;
        failurePending_ = false;
        backoffUntil_ = {};
        received_.clear();
    }
    Post([this, session, host = remoteText_, relayPort = relayPort_, callbackPort = callbackPort_,
          stub = rpc::EncodeRelayAttach(args)] {
        Attach(session, host, relayPort, callbackPort, stub);
    });

    std::unique_lock<std::mutex> lock(stateMutex_);
    attachDone_.wait_for(lock, std::chrono::milliseconds(settings_.startWaitMs),
                         [&] { return session_ != session || attachFinished_; });
    return session_ == session && attachAccepted_;
}

void CRemoteLink::Attach(std::uint64_t session, const std::string& host, std::uint16_t relayPort,
                         std::uint16_t callbackPort, const rpc::Bytes& stub) {
    rpc::CallTarget target{
        host, relayPort, {}, settings_.connectTimeoutMs, settings_.callTimeoutMs};
    const rpc::CallOutcome outcome =
        rpc::CallProcedure(target, rpc::kRelayInterface, rpc::op::kRelayAttach, stub);
    std::string serverError;
    bool serving = false;
    bool current = false;
    if (outcome.ok) {
        {
            // A Stop that came while the relay was answering has ended this session: its
            // replies are not wanted any more.
            std::lock_guard<std::mutex> lock(stateMutex_);
            current = session_ == session;
            if (current) relayPeer_ = outcome.peerAddress;
        }
        // Only the relay may connect to the callback server; any other host is closed at once.
        if (current) server_->SetAllowedHosts({outcome.peerAddress});
        serving = current && (server_->Running() ||
                              server_->Start(settings_.callbackAddress, callbackPort, serverError));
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
    } else if (current && !serving) {
        // Texts can still be sent, but no reply will arrive.
        logLines_.push_back("Remote: callback server: " + serverError);
    }
    attachDone_.notify_all();
}

long CRemoteLink::SendText(const std::string& text) {
    outgoing_ = text;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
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
        [this, epoch, host = remoteText_, port = relayPort_, stub = rpc::EncodeRelaySend(args)] {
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
                host, port, {}, settings_.connectTimeoutMs, settings_.callTimeoutMs};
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
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        ++session_;
        // Replies of this session must not reach the next one.
        relayPeer_.clear();
        received_.clear();
        attachDone_.notify_all();
    }
    Post([this, host = remoteText_, port = relayPort_, stub = rpc::EncodeRelayAttach(args)] {
        rpc::CallTarget target{host, port, {}, settings_.connectTimeoutMs, settings_.callTimeoutMs};
        // Whether the relay heard us does not change what we do.
        rpc::CallProcedure(target, rpc::kRelayInterface, rpc::op::kRelayDetach, stub);
        server_->Stop();
    });
}

// ---- the callback server ----

std::uint32_t CRemoteLink::OnCallback(const std::string& peer, std::uint16_t opnum,
                                      const rpc::Bytes& stub) {
    if (opnum != rpc::op::kCallbackText) return rpc::status::kOperationOutOfRange;
    std::string text;
    if (!rpc::DecodeCallbackText(stub, text)) return rpc::status::kBadStubData;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        if (relayPeer_.empty() || peer != relayPeer_) {
            logLines_.push_back("Remote: callback from " + peer + " refused");
            return rpc::status::kAccessDenied;
        }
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

bool CRemoteLink::CallbackServing() const {
    return server_->Running();
}

std::uint16_t CRemoteLink::CallbackPort() const {
    return server_->Port();
}

// ---- Transport ----

bool CRemoteLink::Open(const std::string& /*portName*/) {
    FlushLog();
    if (open_) Stop();
    Start(kName, clientText_, kNumber, remoteText_);
    open_ = true;
    lastError_.clear();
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
