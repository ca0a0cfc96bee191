#pragma once
// Asks the head for its laser version and hardware code, writes them into DeviceVersion and
// tells the main window, which decides whether the head is supported. Re-asks on a refusal.

#include <string>

#include "link/Request.h"

namespace korva {

class CVersionRequest : public CRequest {
public:
    static constexpr int kRetries = 2;

    CVersionRequest();

    void OnReply(const std::string& line) override;
    void Reset() override { retriesLeft_ = kRetries; }

    int RetriesLeft() const { return retriesLeft_; }

private:
    int retriesLeft_ = kRetries;
};

}  // namespace korva
