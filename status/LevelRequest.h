#pragma once
// The beam-mode page's request: reads the level report ("?LEV") and carries "!MODUL" and
// "!FIXED". It keeps re-sending its command on the request tick until the head's answer has
// been seen with no other line after it.

#include <string>

#include "link/Request.h"

namespace korva {

class CLevelRequest : public CRequest {
public:
    static constexpr int kRetries = 3;

    CLevelRequest();

    // Takes "?LEV", "!MODUL" and "!FIXED" commands (which stay the default command until
    // Reset); other texts are ignored.
    void SetCommand(const std::string& text) override;
    void OnReply(const std::string& line) override;
    void OnTick(int counter) override;
    // Only the command goes back; flags and retries carry over.
    void Reset() override { CRequest::SetCommand("?LEV"); }

    bool AwaitingReply() const { return awaitingReply_; }
    bool ReplySeen() const { return replySeen_; }
    int RetriesLeft() const { return retriesLeft_; }

private:
    void Accept(const std::string& line);

    bool awaitingReply_ = true;
    bool replySeen_ = false;
    int retriesLeft_ = kRetries;
};

}  // namespace korva
