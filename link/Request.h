#pragma once
// Base of every request: one protocol command the panel sends on its own initiative, the extra
// commands a page asked it to send, and the test that recognises its reply.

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

    virtual void SetActive(bool active) { active_ = active; }
    virtual void SetCommand(const std::string& text) { commandText_ = text; }
    virtual void OnReply(const std::string& line) = 0;
    // Most kinds neither poll nor keep state across connections: both default to nothing.
    virtual void OnTick(int /*counter*/) {}
    virtual void Reset() {}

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
    CommandTarget* Owner() const { return owner_; }

    bool IsActive() const { return active_; }
    const std::string& CommandText() const { return commandText_; }
    const std::string& AcknowledgeKey() const { return acknowledgeKey_; }
    const std::string& CoalescingKey() const { return coalescingKey_; }
    bool ExpectsAcknowledge() const { return expectsAcknowledge_; }
    const std::string& ReplyText() const { return replyText_; }
    const CCommandQueue& OwnQueue() const { return ownQueue_; }
    int RegistrationNumber() const { return registrationNumber_; }
    void SetRegistrationNumber(int number) { registrationNumber_ = number; }

protected:
    // Posts (or, with sendSynchronously, sends) a notification to the owner, if there is one.
    void Notify(int id, bool sendSynchronously = false);

    bool active_ = false;
    CommandTarget* owner_ = nullptr;
    int registrationNumber_ = -1;
    std::string commandText_;
    std::string acknowledgeKey_;
    std::string coalescingKey_;
    std::string replyText_;
    bool expectsAcknowledge_ = false;
    CCommandQueue ownQueue_;
};

}  // namespace korva
