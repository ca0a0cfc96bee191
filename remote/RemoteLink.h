#pragma once
// The panel's end of remote operation: it stands in for the serial port under the link engine
// when the port is "Remote". Texts the link writes go to the relay PC as RelaySend calls, made
// in order on a worker thread of our own so that the user-interface thread never waits on the
// network; the head's replies arrive as CallbackText calls through the program's callback hub
// (TCP 1005, its own threads), are queued in order and handed out by Read.

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/Transport.h"
#include "remote/CallbackHub.h"
#include "remote/RpcBytes.h"

namespace korva {

class CLogSink;

class CRemoteLink : public Transport, private CallbackReceiver {
public:
    struct Settings {
        std::uint16_t relayPort = 1004;
        // Where the link's own callback server listens when it is given no hub.
        std::uint16_t callbackPort = 1005;
        std::string callbackAddress = "0.0.0.0";  // all of ours
        int connectTimeoutMs = 2000;
        int callTimeoutMs = 3000;
        // After a failed call, writes are refused this long instead of calling again at once.
        int backoffMs = 1000;
        // How long Start waits for the relay's answer before returning (it goes on in the
        // background): short enough not to stall the user interface.
        int startWaitMs = 50;
    };

    // What the link hands the relay PC in every run.
    static constexpr const char* kName = "Zorb";
    static constexpr std::int32_t kNumber = 1000;
    // Calls waiting beyond this many make writes fail until the relay catches up.
    static constexpr std::size_t kMaxWaitingCalls = 32;
    // Relayed bytes not yet read beyond this many are dropped (and logged).
    static constexpr std::size_t kMaxBufferedBytes = 1 << 20;

    CRemoteLink();
    // `hub` is the callback server shared with the other links of this program; without one
    // the link has a server of its own on the settings' callback address and port.
    explicit CRemoteLink(Settings settings, std::shared_ptr<CallbackHub> hub = nullptr);
    // The callback server the settings describe.
    static CallbackHub::Settings HubSettings(const Settings& settings);
    ~CRemoteLink() override;
    CRemoteLink(const CRemoteLink&) = delete;
    CRemoteLink& operator=(const CRemoteLink&) = delete;

    // The Remote dialog's texts, used by the next Open.
    void SetAddresses(const std::string& remoteAddressText, const std::string& clientAddressText);
    const std::string& RemoteAddressText() const { return remoteText_; }
    const std::string& ClientAddressText() const { return clientText_; }
    // Where failures are written, with their reason. Written on the caller's thread only
    // (inside Open, Close, Read and Write), never from the network threads.
    void SetLogSink(CLogSink* sink) { logSink_ = sink; }
    // Called on a server thread each time relayed text has been queued, so the owner can have
    // it read at once. Must be safe to call from any thread and must not block: it runs under
    // the link's lock, which is what lets the owner withdraw it safely.
    void SetRelayNotify(std::function<void()> notify);

    // True when the relay accepted RelayAttach within the short wait; the attach goes on in the
    // background otherwise, and the callback server serves the relay once it succeeds. False at
    // once, with the reason in LastError, when another link of the hub uses that relay: then
    // nothing is sent to it.
    bool Start(const std::string& name, const std::string& clientAddressText, std::int32_t number,
               const std::string& remoteAddressText);
    // Queues a RelaySend of `text`: its length, or 0 when it cannot be sent now (a failure not
    // yet reported, the back-off after one, or too many calls waiting).
    long SendText(const std::string& text);
    // Queues RelayDetach and the release of the relay; drops relayed text not yet read.
    void Stop();

    // Transport: Open starts a session with the dialog's addresses and counts as open whatever
    // the relay does (a silent relay shows up as a silent head). It fails only when another link
    // uses that relay; a relay named by a host name is resolved on the worker, and when that
    // finds it taken after the short wait, the next write fails with the reason instead.
    bool Open(const std::string& portName) override;
    bool Close() override;
    bool IsOpen() const override { return open_; }
    long Read(char* buffer, long capacity) override;
    long Write(const char* buffer, long count) override;
    const std::string& LastError() const override { return lastError_; }
    // Relayed text wakes the owner from the network's threads.
    void SetWakeup(std::function<void()> wake) override { SetRelayNotify(std::move(wake)); }

    // For tests and diagnostics.
    std::array<std::int32_t, 4> ClientAddress() const { return address_; }
    // Whether the callback server is serving this link's relay now.
    bool CallbackServing() const;
    std::uint16_t CallbackPort() const;
    const CallbackHub& Hub() const { return *hub_; }
    // Waits until every queued call has been made; false if that took longer than `ms`.
    bool WaitIdle(int ms);

private:
    using Job = std::function<void()>;
    void Post(Job job, bool isSend = false);
    void WorkerLoop();
    void Attach(std::uint64_t session, const std::string& host, CallbackHub::Ticket ticket,
                const rpc::Bytes& stub);
    // CallbackReceiver, on the hub's threads.
    std::uint32_t OnRelayCall(std::uint16_t opnum, const rpc::Bytes& stub) override;
    void OnServerLog(const std::string& line) override;
    void NoteFailure(const std::string& reason);
    void FlushLog();

    const Settings settings_;
    const std::shared_ptr<CallbackHub> hub_;
    std::string remoteText_ = "127.0.0.1";
    std::string clientText_ = "127.0.0.1";
    std::string name_;
    std::int32_t number_ = -1;
    std::array<std::int32_t, 4> address_{};
    std::string outgoing_;
    bool open_ = false;
    std::string lastError_;
    CLogSink* logSink_ = nullptr;

    // The worker and its queue.
    std::mutex jobsMutex_;
    std::condition_variable jobsChanged_;
    std::deque<Job> jobs_;
    std::size_t waitingSends_ = 0;
    bool busy_ = false;
    bool quitting_ = false;
    std::thread worker_;

    // Shared with the worker and the server threads.
    mutable std::mutex stateMutex_;
    std::condition_variable attachDone_;
    std::uint64_t session_ = 0;
    bool attachFinished_ = false;
    bool attachAccepted_ = false;
    // The session's claim of its relay at the hub; 0 before the claim and once it is given up.
    CallbackHub::Ticket ticket_ = 0;
    // Why the session may not use its relay (another link uses it); empty when it may.
    std::string refusal_;
    bool failurePending_ = false;
    std::uint64_t failures_ = 0;
    std::string failure_;
    std::chrono::steady_clock::time_point backoffUntil_{};
    std::string received_;
    std::vector<std::string> logLines_;
    std::function<void()> notify_;
};

}  // namespace korva
