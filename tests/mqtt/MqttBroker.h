#pragma once
// A real mosquitto broker for a test, on a port the system handed out on 127.0.0.1, with a
// config file of its own in the test's folder (anonymous or with a password file, plain or
// TLS, persistent so that a subscriber's session survives a restart), started and ended by its
// process id; and mosquitto_sub, the independent client that reads what the panel published.

#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/remote/ChildProcess.h"
#include "tests/remote/SocketTestSupport.h"
#include "tests/support/QtWait.h"

namespace korva::testing {

struct BrokerConfig {
    std::string passwordFile;               // empty: anonymous
    std::string caFile, certFile, keyFile;  // set: the listener speaks TLS only
};

class MosquittoBroker {
public:
    MosquittoBroker(std::string dir, BrokerConfig config = {})
        : dir_(std::move(dir)), config_(std::move(config)) {}
    ~MosquittoBroker() { Stop(); }

    std::uint16_t Port() const { return port_.Port(); }
    std::string PortText() const { return port_.Text(); }

    // Starts the broker (again, on the same port) and waits until it takes connections.
    ::testing::AssertionResult Start() {
        const ::testing::AssertionResult launched = Launch();
        if (!launched) return launched;
        return Accepting();
    }
    // Writes the config and starts the process, without waiting for it: the one part of a
    // start that holds the caller's thread (a file written, a fork).
    ::testing::AssertionResult Launch() {
        const std::string conf = dir_ + "/mosquitto.conf";
        std::ofstream out(conf);
        out << "listener " << Port() << " 127.0.0.1\n";
        out << "persistence true\npersistence_location " << dir_ << "/\n";
        // A persistent subscriber away during a restart still gets what it missed.
        out << "queue_qos0_messages true\n";
        if (const passwd* user = ::getpwuid(::geteuid())) out << "user " << user->pw_name << "\n";
        if (config_.passwordFile.empty()) {
            out << "allow_anonymous true\n";
        } else {
            out << "allow_anonymous false\npassword_file " << config_.passwordFile << "\n";
        }
        if (!config_.certFile.empty())
            out << "cafile " << config_.caFile << "\ncertfile " << config_.certFile << "\nkeyfile "
                << config_.keyFile << "\n";
        out.close();
        process_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/usr/sbin/mosquitto", "-c", conf});
        if (!process_->Started()) return ::testing::AssertionFailure() << "mosquitto not run";
        return ::testing::AssertionSuccess();
    }
    // Runs the event loop until the launched broker takes connections.
    ::testing::AssertionResult Accepting() {
        return Eventually([this] { return Accepts(); }, 10000);
    }
    // SIGTERM, and its end awaited (it writes its persistent state first).
    void Stop() {
        if (process_) process_->Stop(SIGTERM);
        process_.reset();
    }

private:
    bool Accepts() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at = Loopback(Port());
        const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0;
        ::close(fd);
        return ok;
    }

    std::string dir_;
    BrokerConfig config_;
    PortHold port_;
    std::unique_ptr<ChildProcess> process_;
};

// One message as mosquitto_sub printed it ("%r %t %p": retained flag, topic, payload).
struct Received {
    bool retained = false;
    std::string topic;
    std::string payload;
    QJsonObject Json() const {
        return QJsonDocument::fromJson(QByteArray::fromStdString(payload)).object();
    }
};

class Subscriber {
public:
    // Subscribes to `topic`; `extra` adds options (a persistent session, TLS, a user).
    Subscriber(const MosquittoBroker& broker, const std::string& topic,
               std::vector<std::string> extra = {}) {
        // Line-buffered: mosquitto_sub writes to a pipe through stdio.
        std::vector<std::string> argv{"/usr/bin/stdbuf",
                                      "-oL",
                                      "/usr/bin/mosquitto_sub",
                                      "-h",
                                      "127.0.0.1",
                                      "-p",
                                      broker.PortText(),
                                      "-t",
                                      topic,
                                      "-q",
                                      "1",
                                      "-F",
                                      "%r %t %p"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        process_ = std::make_unique<ChildProcess>(argv);
    }
    // Reads what has arrived, waiting a millisecond at most, so the event loop runs on
    // meanwhile.
    const std::vector<Received>& Messages() {
        std::string line;
        while (process_->ReadLine(line, 2)) {
            Received message;
            message.retained = line.rfind("1 ", 0) == 0;
            const std::size_t blank = line.find(' ', 2);
            message.topic = line.substr(2, blank - 2);
            message.payload = blank == std::string::npos ? std::string() : line.substr(blank + 1);
            messages_.push_back(message);
        }
        return messages_;
    }
    // The last message on `topic`, or nullptr.
    const Received* Last(const std::string& topic) {
        const auto& all = Messages();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (it->topic == topic) return &*it;
        return nullptr;
    }
    std::size_t Count() { return Messages().size(); }
    ChildProcess& Process() { return *process_; }

private:
    std::unique_ptr<ChildProcess> process_;
    std::vector<Received> messages_;
};

}  // namespace korva::testing
