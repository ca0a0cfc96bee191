#pragma once
// The panel's one connection to an MQTT broker, on libmosquitto, with a network thread of its
// own: connecting, TLS, reading and writing never run on (or wait in) the program's event loop.
// The thread connects, and after a failed attempt or a lost connection tries again by the
// ReconnectBackoff rule (1 s doubling to 30 s), telling each change through Events, which it
// calls on the network thread (a Qt owner queues them to its own). The broker is told the
// last will ("offline" retained on the status topic) at every connect, so it speaks for a
// panel that dies. Plain C++.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "mqtt/BrokerUrl.h"

struct mosquitto;
struct pollfd;

namespace korva {

struct BrokerSettings {
    BrokerUrl url;
    std::optional<std::string> password;  // with url.user only
    std::string caFile;  // mqtts: the CA to trust; empty: the system's store (/etc/ssl/certs)
    std::string clientId;
    std::string willTopic;
    std::string willPayload = "offline";
    int keepAliveSeconds = 30;
};

class BrokerConnection {
public:
    struct Events {
        // The broker accepted the connection (and the will).
        std::function<void()> connected;
        // An attempt failed or the connection was lost, `reason` in words; the next attempt is
        // in `retryIn`.
        std::function<void(const std::string& reason, std::chrono::seconds retryIn)> lost;
        // A message published with `tell` has left: acknowledged (QoS 1) or written (QoS 0).
        std::function<void(int mid)> acknowledged;
        // The messages held by the library fell to half the limit a Full() call found reached.
        std::function<void()> drained;
    };

    // How long the network thread, woken for a message, waits for others to write with it.
    static constexpr int kGatherMs = 250;

    BrokerConnection();
    ~BrokerConnection();
    BrokerConnection(const BrokerConnection&) = delete;
    BrokerConnection& operator=(const BrokerConnection&) = delete;

    // Sets the connection up and starts the network thread; false with the reason when the
    // library refuses the settings (a CA file it cannot read, say).
    bool Start(const BrokerSettings& settings, Events events, std::string* problem);
    // Hands a message to the library from any thread; its id, or 0 when it was not taken.
    // `tell`: Events::acknowledged is told when it has left. Messages without it are counted
    // while the library holds them (Held) and are told of to nobody, so that the program's
    // thread is woken for none of them; the network thread writes them within kGatherMs,
    // those with `tell` at once.
    int Publish(const std::string& topic, const std::string& payload, int qos, bool retain,
                bool tell = false);
    // The messages without `tell` handed over and not yet written to the socket.
    int Held() const { return held_; }
    // Whether Held() has reached `limit`; if so Events::drained is told once it is down to half.
    bool Full(int limit);
    // The clean end: publishes `payload` retained on `topic` with QoS 1 if connected, waits at
    // most `limit` for the broker's acknowledgement, disconnects and ends the thread. A thread
    // that does not end in time (stuck in a name lookup) is left to the process's end.
    void Stop(const std::string& topic, const std::string& payload,
              std::chrono::milliseconds limit);

private:
    // Each message id's slot, where the thread that hands a message over and the network
    // thread that sees it leave meet, in whichever order they come.
    enum Slot : std::uint8_t { kEmpty, kQuiet, kTell, kStop, kGone };

    void Run();
    void Settle(int mid, std::uint8_t kind);
    bool StopNow();
    void Left(int mid);
    static void OnConnect(mosquitto*, void* self, int rc);
    static void OnDisconnect(mosquitto*, void* self, int rc);
    static void OnPublish(mosquitto*, void* self, int mid);

    mosquitto* mosq_ = nullptr;
    BrokerSettings settings_;
    Events events_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;  // under mutex_
    bool done_ = false;  // under mutex_
    bool stopAwaitsAck_ = false;
    std::chrono::steady_clock::time_point stopBy_{};
    std::atomic<bool> connected_{false};
    std::atomic<bool> stopAcked_{false};
    // Connected, the network thread sleeps in poll() on the socket and on this eventfd, which
    // a publisher writes only when the thread sleeps; woken, the thread gathers the messages of
    // a moment and writes them in one pass of the library's loop, so the messages of many
    // heads wake it once.
    int wakeFd_ = -1;
    std::atomic<bool> sleeping_{false};
    std::atomic<std::int64_t> lastHandedNs_{0};  // when the last was, on the steady clock
    std::atomic<bool> urgent_{false};            // one with `tell` waits: write without gathering
    void Kick();
    void Wake();
    bool TakeWake(const pollfd& wake);
    // Set once Stop has begun: the owner may be gone by the time a stuck thread goes on.
    std::atomic<bool> silenced_{false};
    std::atomic<int> held_{0};
    std::atomic<int> drainAt_{0};  // 0: nobody waits for the library to drain
    std::unique_ptr<std::atomic<std::uint8_t>[]> slots_;
    // Network thread only (the callbacks run inside its mosquitto_loop).
    std::string refused_;
    bool backoffReset_ = false;
};

}  // namespace korva
