#pragma once
// Base of every request: one protocol command the panel sends on its own initiative, the extra
// commands a page asked it to send, and the test that recognises its reply.

#include <functional>
#include <string>

#include "link/Command.h"
#include "link/CommandQueue.h"
#include "link/DeviceVersion.h"

namespace korva {

class CRequest {
public:
    CRequest() = default;
    virtual ~CRequest() = default;
    CRequest(const CRequest&) = delete;
    CRequest& operator=(const CRequest&) = delete;

    // Activating a registered request tells its list, so the line is used as soon as it is free.
    void SetActive(bool active) {
        active_ = active;
        if (active && activated_) activated_();
    }
    virtual void SetCommand(const std::string& text) { command_.text = text; }
    virtual void OnReply(const std::string& line) = 0;
    // Most kinds neither poll nor keep state across connections: both default to nothing.
    virtual void OnTick(int /*counter*/) {}
    virtual void Reset() {}
    // The head has just come online and the request is registered: most kinds ask their query
    // at once; a kind that only carries a page's commands, or asks something else, overrides.
    virtual void OnOnline() { SetActive(true); }

    void QueueCommand(Command command);
    // The head of the own queue, or else the default command with the request's own settings.
    Command NextCommand();
    void ClearQueue() { ownQueue_.Clear(); }
    // With flag true and an empty key, the key becomes the current command text.
    void SetAcknowledge(bool expectsAcknowledge, const std::string& key);
    // Queues a page's write command with the request's acknowledge flag and activates it.
    void Send(const std::string& command, const std::string& coalescingKey,
              const std::string& acknowledgeKey);
    void Send(const std::string& command, const std::string& acknowledgeKey) {
        Send(command, std::string(), acknowledgeKey);
    }

    // What an operator asked for goes through these rather than Send, SetCommand and
    // QueueCommand: the operator gate hears `action` (a short word: "mode", "geometry", ...) and
    // the command text first, and the command is queued only once it has returned. The head
    // sets the gate (its audit trail writes a line there); polling queries never pass it.
    using OperatorGate = std::function<void(const std::string& action, const std::string& command)>;
    void SetOperatorGate(OperatorGate gate) { gate_ = std::move(gate); }
    void OperatorSend(const std::string& action, const std::string& command,
                      const std::string& coalescingKey, const std::string& acknowledgeKey) {
        Operator(action, command);
        Send(command, coalescingKey, acknowledgeKey);
    }
    void OperatorSetCommand(const std::string& action, const std::string& text) {
        Operator(action, text);
        SetCommand(text);
    }
    void OperatorQueue(const std::string& action, Command command) {
        Operator(action, command.text);
        QueueCommand(std::move(command));
    }

    // Where the request hands each line it accepts (or the text it made of one): its owner, a
    // page or the session. The owner decides when to act on it; the request never waits.
    using LineHandler = std::function<void(const std::string& line)>;
    void SetLineHandler(LineHandler handler) { handler_ = std::move(handler); }
    bool HasLineHandler() const { return static_cast<bool>(handler_); }
    // Also hears each line, synchronously and before the owner: the head keeps what its tile
    // shows this way, whatever page owns the request.
    void SetLineObserver(LineHandler observer) { observer_ = std::move(observer); }
    // The head's version as its session knows it; the defaults until a session is set.
    void SetDeviceVersion(const DeviceVersion* version) { version_ = version; }
    const DeviceVersion& Version() const {
        return version_ ? *version_ : DeviceVersion::Defaults();
    }
    // Set by the request list while the request is registered.
    void SetActivationListener(std::function<void()> listener) { activated_ = std::move(listener); }

    bool IsActive() const { return active_; }
    const Command& DefaultCommand() const { return command_; }
    const std::string& CommandText() const { return command_.text; }
    const std::string& AcknowledgeKey() const { return command_.acknowledgeKey; }
    const std::string& CoalescingKey() const { return command_.coalescingKey; }
    bool ExpectsAcknowledge() const { return command_.expectsAcknowledge; }
    const CCommandQueue& OwnQueue() const { return ownQueue_; }
    int RegistrationNumber() const { return registrationNumber_; }
    void SetRegistrationNumber(int number) { registrationNumber_ = number; }

protected:
    void Operator(const std::string& action, const std::string& command) const {
        if (gate_) gate_(action, command);
    }
    // Hands the line to the owner, if there is one.
    void Hand(const std::string& line) const {
        if (observer_) observer_(line);
        if (handler_) handler_(line);
    }

    bool active_ = false;
    LineHandler handler_;
    LineHandler observer_;
    const DeviceVersion* version_ = nullptr;
    std::function<void()> activated_;
    OperatorGate gate_;
    int registrationNumber_ = -1;
    Command command_;  // the default command, sent when the own queue is empty
    CCommandQueue ownQueue_;
};

}  // namespace korva
