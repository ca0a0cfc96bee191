#include "mqtt/BrokerConnection.h"

#include <mosquitto.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "mqtt/PublishRules.h"

namespace korva {

namespace {
std::once_flag libraryReady;

constexpr int kMids = 65536;
// How long the network thread waits at a time. Connected and idle, a message handed over wakes
// it (Kick), and so does the broker, so it sleeps long (the keep-alive's ping is due every 30 s);
// once woken it gathers for BrokerConnection::kGatherMs what else comes; connecting, it looks for
// Stop often; ending, it looks for the broker's acknowledgement often.
constexpr int kConnectedLoopMs = 5000;
constexpr int kConnectingLoopMs = 100;
constexpr int kEndingLoopMs = 20;

void SetCork(int socket, bool on) {
    if (socket < 0) return;
    const int value = on ? 1 : 0;
    // A socket that refuses it is written segment by segment, as without it.
    (void)::setsockopt(socket, IPPROTO_TCP, TCP_CORK, &value, sizeof value);
}

std::string Reason(int rc) {
    if (rc == MOSQ_ERR_ERRNO) return std::strerror(errno);
    return mosquitto_strerror(rc);
}
}  // namespace

BrokerConnection::BrokerConnection() : slots_(new std::atomic<std::uint8_t>[kMids]) {
    std::call_once(libraryReady, [] { mosquitto_lib_init(); });
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    for (int i = 0; i < kMids; ++i) slots_[i] = kEmpty;
}

BrokerConnection::~BrokerConnection() {
    if (thread_.joinable()) Stop(std::string(), std::string(), std::chrono::milliseconds(0));
    std::lock_guard<std::mutex> lock(mutex_);
    // A thread still running (left in Stop) keeps the library's object, and this one's slots,
    // to the process's end.
    if (!mosq_ || done_) {
        if (mosq_) mosquitto_destroy(mosq_);
        if (wakeFd_ >= 0) ::close(wakeFd_);
    } else {
        slots_.release();
    }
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
                              bool retain, bool tell) {
    if (!mosq_ || !connected_) return 0;
    int mid = 0;
    if (!tell) ++held_;
    const int rc = mosquitto_publish(mosq_, &mid, topic.c_str(), static_cast<int>(payload.size()),
                                     payload.data(), qos, retain);
    if (rc != MOSQ_ERR_SUCCESS || mid <= 0 || mid >= kMids) {
        if (!tell) --held_;
        return 0;
    }
    Settle(mid, tell ? kTell : kQuiet);
    lastHandedNs_ = std::chrono::steady_clock::now().time_since_epoch().count();
    // One whose leaving is awaited goes at once: a queue of alarms moves at the broker's
    // pace, not at one gathering a turn.
    if (tell) {
        urgent_ = true;
        Wake();
    } else {
        Kick();
    }
    return mid;
}

void BrokerConnection::Kick() {
    if (sleeping_.exchange(false)) Wake();
}

void BrokerConnection::Wake() {
    const std::uint64_t one = 1;
    if (::write(wakeFd_, &one, sizeof one) < 0) {
        // Full or gone: the thread wakes within a loop anyway.
    }
}

bool BrokerConnection::TakeWake(const pollfd& wake) {
    if (!(wake.revents & POLLIN)) return false;
    std::uint64_t count = 0;
    if (::read(wakeFd_, &count, sizeof count) < 0) {
        // Nothing to read after all.
    }
    return true;
}

void BrokerConnection::Settle(int mid, std::uint8_t kind) {
    // The network thread may have seen it leave already.
    if (slots_[mid].exchange(kind) != kGone) return;
    slots_[mid] = kEmpty;
    if (kind == kQuiet) {
        --held_;
    } else if (kind == kStop) {
        stopAcked_ = true;
    } else if (events_.acknowledged && !silenced_) {
        events_.acknowledged(mid);
    }
}

void BrokerConnection::Left(int mid) {
    if (mid <= 0 || mid >= kMids) return;
    const std::uint8_t kind = slots_[mid].exchange(kGone);
    if (kind == kEmpty) return;  // the publisher settles it
    slots_[mid] = kEmpty;
    if (kind == kQuiet) {
        const int held = --held_;
        int at = drainAt_;
        if (at > 0 && held <= at && drainAt_.compare_exchange_strong(at, 0) && events_.drained &&
            !silenced_)
            events_.drained();
    } else if (kind == kStop) {
        stopAcked_ = true;
    } else if (kind == kTell && events_.acknowledged && !silenced_) {
        events_.acknowledged(mid);
    }
}

bool BrokerConnection::Full(int limit) {
    if (held_ < limit) return false;
    drainAt_ = std::max(limit / 2, 1);
    return true;
}

bool BrokerConnection::StopNow() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!stop_) return false;
    return !stopAwaitsAck_ || stopAcked_ || !connected_ ||
           std::chrono::steady_clock::now() >= stopBy_;
}

void BrokerConnection::Run() {
    // Named, so that a look at the process's threads tells its cost from the program's.
    pthread_setname_np(pthread_self(), "korva-mqtt");
    ReconnectBackoff backoff;
    bool first = true;
    bool gathering = false;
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
        gathering = false;
        bool stopping = false;
        while (rc == MOSQ_ERR_SUCCESS) {
            if (backoffReset_) {
                backoff.Connected();
                backoffReset_ = false;
            }
            stopping = StopNow();
            if (stopping) break;
            bool ending = false;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                ending = stop_;
            }
            if (connected_ && !ending && wakeFd_ >= 0 && gathering) {
                // Woken for a message: what else is handed over in the next moments goes out
                // with it, in one pass (a message told of ends the wait). Messages that still
                // came late in the wait make it gather once more; after a moment's burst the
                // thread sleeps until the next message.
                pollfd fds[2] = {{mosquitto_socket(mosq_), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
                ::poll(fds, 2, kGatherMs);
                if (TakeWake(fds[1])) urgent_ = false;
                const auto sinceLast = std::chrono::steady_clock::now().time_since_epoch() -
                                       std::chrono::steady_clock::duration(lastHandedNs_.load());
                gathering = sinceLast < std::chrono::milliseconds(kGatherMs / 2);
                // The library writes each message by itself; corked, the socket sends what a
                // pass writes as few segments, not one a message.
                const int socket = mosquitto_socket(mosq_);
                SetCork(socket, true);
                rc = mosquitto_loop(mosq_, 0, 1);
                SetCork(socket, false);
            } else if (connected_ && !ending && wakeFd_ >= 0) {
                // Told first, looked at after: a message handed over in between either is
                // seen waiting here (and the socket's readiness to write ends the poll) or
                // finds the thread asleep and kicks it.
                sleeping_ = true;
                pollfd fds[2] = {
                    {mosquitto_socket(mosq_),
                     static_cast<short>(POLLIN | (mosquitto_want_write(mosq_) ? POLLOUT : 0)), 0},
                    {wakeFd_, POLLIN, 0}};
                ::poll(fds, 2, kConnectedLoopMs);
                sleeping_ = false;
                if (TakeWake(fds[1]) && !urgent_.exchange(false)) {
                    gathering = true;
                    if (fds[0].revents == 0) continue;
                }
                rc = mosquitto_loop(mosq_, 0, 1);
            } else {
                rc = mosquitto_loop(mosq_, ending ? kEndingLoopMs : kConnectingLoopMs, 1);
            }
        }
        if (stopping) break;
        connected_ = false;
        const std::string reason = refused_.empty() ? Reason(rc) : refused_;
        const auto now = std::chrono::steady_clock::now();
        const auto due = backoff.Failed(now);
        if (events_.lost && !silenced_)
            events_.lost(reason, std::chrono::duration_cast<std::chrono::seconds>(due - now));
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait_until(lock, due, [this] { return stop_; });
        if (stop_) break;
    }

    if (connected_) {
        mosquitto_disconnect(mosq_);
        // Writes the DISCONNECT, so the broker does not send the will after all.
        for (int i = 0; i < 5 && mosquitto_loop(mosq_, kEndingLoopMs, 1) == MOSQ_ERR_SUCCESS; ++i) {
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
    silenced_ = true;
    const auto stopBy = std::chrono::steady_clock::now() + limit;
    // Said before the thread is told to stop, so that it waits for the acknowledgement.
    bool awaitsAck = false;
    if (!topic.empty() && connected_) {
        int mid = 0;
        awaitsAck = mosquitto_publish(mosq_, &mid, topic.c_str(), static_cast<int>(payload.size()),
                                      payload.data(), 1, true) == MOSQ_ERR_SUCCESS &&
                    mid > 0 && mid < kMids;
        if (awaitsAck) Settle(mid, kStop);
    }
    std::unique_lock<std::mutex> lock(mutex_);
    stop_ = true;
    stopAwaitsAck_ = awaitsAck;
    stopBy_ = stopBy;
    wake_.notify_all();
    Wake();
    // The thread notices within one loop; a name lookup may hold it longer.
    const bool ended =
        wake_.wait_until(lock, stopBy + std::chrono::milliseconds(300), [this] { return done_; });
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
    // What the library held for the lost connection is gone with it (QoS 0) or its own to
    // send again (QoS 1): the new connection holds nothing of ours.
    connection->held_ = 0;
    connection->drainAt_ = 0;
    connection->connected_ = true;
    connection->backoffReset_ = true;
    if (connection->events_.connected && !connection->silenced_) connection->events_.connected();
}

void BrokerConnection::OnDisconnect(mosquitto*, void* self, int) {
    static_cast<BrokerConnection*>(self)->connected_ = false;
}

void BrokerConnection::OnPublish(mosquitto*, void* self, int mid) {
    static_cast<BrokerConnection*>(self)->Left(mid);
}

}  // namespace korva
