#pragma once
// Base of every request: one protocol command the panel sends on its own initiative, the extra
// commands a page asked it to send, and the test that recognises its reply.

#include <functional>
#include <string>

#include "link/CommandQueue.h"

namespace korva {

class CommandTarget;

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
    virtual void SetCommand(const std::string& text) { commandText_ = text; }
    virtual void OnReply(const std::string& line) = 0;
    // Most kinds neither poll nor keep state across connections: both default to nothing.
    virtual void OnTick(int /*counter*/) {}
    virtual void Reset() {}
    // The head has just come online and the request is registered: most kinds ask their query
    // at once; a kind that only carries a page's commands, or asks something else, overrides.
    virtual void OnOnline() { SetActive(true); }

    void QueueCommand(const std::string& command, const std::string& coalescingKey,
                      bool expectsAcknowledge, const std::string& acknowledgeKey);
    // The head of the own queue, or else the default command with the request's own settings.
    void NextCommand(std::string& command, std::string& coalescingKey, bool& expectsAcknowledge,
                     std::string& acknowledgeKey);
    void ClearQueue() { ownQueue_.Clear(); }
    // With flag true and an empty key, the key becomes the current command text.
    void SetAcknowledge(bool expectsAcknowledge, const std::string& key);
    // Queues a page's write command with the request's acknowledge flag and activates it.
    void Send(const std::string& command, const std::string& coalescingKey,
              const std::string& acknowledgeKey);
    void Send(const std::string& command, const std::string& acknowledgeKey) {
        Send(command, std::string(), acknowledgeKey);
    }

    void SetOwner(CommandTarget* owner) { owner_ = owner; }
    // Set by the request list while the request is registered.
    void SetActivationListener(std::function<void()> listener) { activated_ = std::move(listener); }
    CommandTarget* Owner() const { return owner_; }

    bool IsActive() const { return active_; }
    const std::string& CommandText() const { return commandText_; }
    const std::string& AcknowledgeKey() const { return acknowledgeKey_; }
    const std::string& CoalescingKey() const { return coalescingKey_; }
    bool ExpectsAcknowledge() const { return expectsAcknowledge_; }
    const CCommandQueue& OwnQueue() const { return ownQueue_; }
    int RegistrationNumber() const { return registrationNumber_; }
    void SetRegistrationNumber(int number) { registrationNumber_ = number; }

protected:
    // Posts a notification with the line it concerns to the owner, if there is one.
    void Notify(int id, const std::string& line);

    bool active_ = false;
    CommandTarget* owner_ = nullptr;
    std::function<void()> activated_;
    int registrationNumber_ = -1;
    std::string commandText_;
    std::string acknowledgeKey_;
    std::string coalescingKey_;
    bool expectsAcknowledge_ = false;
    CCommandQueue ownQueue_;
};

}  // namespace korva
