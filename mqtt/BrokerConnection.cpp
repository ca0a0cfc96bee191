#include "mqtt/BrokerConnection.h"

#include <mosquitto.h>

#include <cerrno>
#include <cstring>

#include "mqtt/PublishRules.h"

namespace korva {

namespace {
std::once_flag libraryReady;

// How long the network thread waits in the library at a time: also how soon it notices Stop.
constexpr int kLoopMs = 100;

std::string Reason(int rc) {
    if (rc == MOSQ_ERR_ERRNO) return std::strerror(errno);
    return mosquitto_strerror(rc);
}
}  // namespace

BrokerConnection::BrokerConnection() {
    std::call_once(libraryReady, [] { mosquitto_lib_init(); });
}

BrokerConnection::~BrokerConnection() {
    if (thread_.joinable()) Stop(std::string(), std::string(), std::chrono::milliseconds(0));
    std::lock_guard<std::mutex> lock(mutex_);
    // A thread still running (left in Stop) keeps the library's object to the process's end.
    if (mosq_ && done_) mosquitto_destroy(mosq_);
}

bool BrokerConnection::Start(const BrokerSettings& settings, Events events, std::string* problem) {
    settings_ = settings;
    events_ = std::move(events);
    mosq_ = mosquitto_new(settings.clientId.c_str(), true, this);
    if (!mosq_) {
        if (problem) *problem = "cannot make an MQTT client: " + Reason(MOSQ_ERR_ERRNO);
        return false;
    }
    done_ = true;  // nothing runs yet: the destructor may free the object
    mosquitto_threaded_set(mosq_, true);
    mosquitto_int_option(mosq_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_connect_callback_set(mosq_, &BrokerConnection::OnConnect);
    mosquitto_disconnect_callback_set(mosq_, &BrokerConnection::OnDisconnect);
    mosquitto_publish_callback_set(mosq_, &BrokerConnection::OnPublish);
    int rc = MOSQ_ERR_SUCCESS;
    if (!settings.url.user.empty())
        rc = mosquitto_username_pw_set(mosq_, settings.url.user.c_str(),
                                       settings.password ? settings.password->c_str() : nullptr);
    if (rc == MOSQ_ERR_SUCCESS && settings.url.tls) {
        rc = settings.caFile.empty()
                 ? mosquitto_tls_set(mosq_, nullptr, "/etc/ssl/certs", nullptr, nullptr, nullptr)
                 : mosquitto_tls_set(mosq_, settings.caFile.c_str(), nullptr, nullptr, nullptr,
                                     nullptr);
    }
    if (rc == MOSQ_ERR_SUCCESS)
        rc = mosquitto_will_set(mosq_, settings.willTopic.c_str(),
                                static_cast<int>(settings.willPayload.size()),
                                settings.willPayload.data(), 1, true);
    if (rc != MOSQ_ERR_SUCCESS) {
        if (problem) *problem = Reason(rc);
        return false;
    }
    done_ = false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

int BrokerConnection::Publish(const std::string& topic, const std::string& payload, int qos,
                              bool retain) {
    if (!mosq_ || !connected_) return 0;
    int mid = 0;
    const int rc = mosquitto_publish(mosq_, &mid, topic.c_str(), static_cast<int>(payload.size()),
                                     payload.data(), qos, retain);
    return rc == MOSQ_ERR_SUCCESS ? mid : 0;
}

void BrokerConnection::Run() {
    ReconnectBackoff backoff;
    bool first = true;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_) break;
        }
        refused_.clear();
        int rc = first ? mosquitto_connect_async(mosq_, settings_.url.host.c_str(),
                                                 settings_.url.port, settings_.keepAliveSeconds)
                       : mosquitto_reconnect_async(mosq_);
        first = false;
        bool stopping = false;
        while (rc == MOSQ_ERR_SUCCESS) {
            if (backoffReset_) {
                backoff.Connected();
                backoffReset_ = false;
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                stopping = stop_;
            }
            if (stopping) break;
            rc = mosquitto_loop(mosq_, kLoopMs, 1);
        }
        if (stopping) break;
        connected_ = false;
        const std::string reason = refused_.empty() ? Reason(rc) : refused_;
        const auto now = std::chrono::steady_clock::now();
        const auto due = backoff.Failed(now);
        if (events_.lost)
            events_.lost(reason, std::chrono::duration_cast<std::chrono::seconds>(due - now));
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait_until(lock, due, [this] { return stop_; });
        if (stop_) break;
    }

    // The clean end: "offline" is said by the panel itself while the broker listens.
    std::chrono::steady_clock::time_point stopBy;
    std::string topic;
    std::string payload;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopBy = stopBy_;
        topic = stopTopic_;
        payload = stopPayload_;
    }
    if (connected_ && !topic.empty()) {
        stopSent_ = false;
        const int rc = mosquitto_publish(mosq_, &stopMid_, topic.c_str(),
                                         static_cast<int>(payload.size()), payload.data(), 1, true);
        while (rc == MOSQ_ERR_SUCCESS && !stopSent_ && connected_ &&
               std::chrono::steady_clock::now() < stopBy) {
            if (mosquitto_loop(mosq_, 20, 1) != MOSQ_ERR_SUCCESS) break;
        }
    }
    if (connected_) {
        mosquitto_disconnect(mosq_);
        // Writes the DISCONNECT, so the broker does not send the will after all.
        for (int i = 0; i < 5 && mosquitto_loop(mosq_, 20, 1) == MOSQ_ERR_SUCCESS; ++i) {
        }
    }
    connected_ = false;
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
    wake_.notify_all();
}

void BrokerConnection::Stop(const std::string& topic, const std::string& payload,
                            std::chrono::milliseconds limit) {
    if (!thread_.joinable()) return;
    std::unique_lock<std::mutex> lock(mutex_);
    stop_ = true;
    stopTopic_ = topic;
    stopPayload_ = payload;
    stopBy_ = std::chrono::steady_clock::now() + limit;
    wake_.notify_all();
    // The thread notices within one loop; a name lookup may hold it longer.
    const bool ended =
        wake_.wait_until(lock, stopBy_ + std::chrono::milliseconds(300), [this] { return done_; });
    lock.unlock();
    if (ended)
        thread_.join();
    else
        thread_.detach();
}

void BrokerConnection::OnConnect(mosquitto*, void* self, int rc) {
    auto* connection = static_cast<BrokerConnection*>(self);
    if (rc != 0) {
        connection->refused_ = std::string("refused: ") + mosquitto_connack_string(rc);
        return;
    }
    connection->connected_ = true;
    connection->backoffReset_ = true;
    if (connection->events_.connected) connection->events_.connected();
}

void BrokerConnection::OnDisconnect(mosquitto*, void* self, int) {
    static_cast<BrokerConnection*>(self)->connected_ = false;
}

void BrokerConnection::OnPublish(mosquitto*, void* self, int mid) {
    auto* connection = static_cast<BrokerConnection*>(self);
    if (connection->stopMid_ != 0 && mid == connection->stopMid_) connection->stopSent_ = true;
    if (connection->events_.sent) connection->events_.sent(mid);
}

}  // namespace korva
