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
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "mqtt/BrokerUrl.h"

struct mosquitto;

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
        // The message `mid` has left: written to the socket (QoS 0) or acknowledged (QoS 1).
        std::function<void(int mid)> sent;
    };

    BrokerConnection();
    ~BrokerConnection();
    BrokerConnection(const BrokerConnection&) = delete;
    BrokerConnection& operator=(const BrokerConnection&) = delete;

    // Sets the connection up and starts the network thread; false with the reason when the
    // library refuses the settings (a CA file it cannot read, say).
    bool Start(const BrokerSettings& settings, Events events, std::string* problem);
    // Hands a message to the library from any thread; its id, or 0 when it was not taken.
    int Publish(const std::string& topic, const std::string& payload, int qos, bool retain);
    // The clean end: publishes `payload` retained on `topic` with QoS 1 if connected, waits at
    // most `limit` for the broker's acknowledgement, disconnects and ends the thread. A thread
    // that does not end in time (stuck in a name lookup) is left to the process's end.
    void Stop(const std::string& topic, const std::string& payload,
              std::chrono::milliseconds limit);

private:
    void Run();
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
    std::string stopTopic_;
    std::string stopPayload_;
    std::chrono::steady_clock::time_point stopBy_{};
    // Network thread only (the callbacks run inside its mosquitto_loop).
    std::atomic<bool> connected_{false};
    std::string refused_;
    int stopMid_ = 0;
    bool stopSent_ = false;
    bool backoffReset_ = false;
};

}  // namespace korva
