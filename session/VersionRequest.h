#pragma once
// Asks the head for its laser version and hardware code, writes them into the head's
// DeviceVersion and hands the answer on to the session, which decides whether the head is
// supported. Re-asks on a refusal.

#include <string>

#include "link/Request.h"

namespace korva {

class CVersionRequest : public CRequest {
public:
    static constexpr int kRetries = 2;

    // `into` is the head's version, which must outlive the request.
    explicit CVersionRequest(DeviceVersion& into);

    void OnReply(const std::string& line) override;
    void Reset() override { retriesLeft_ = kRetries; }

    int RetriesLeft() const { return retriesLeft_; }

private:
    DeviceVersion& into_;
    int retriesLeft_ = kRetries;
};

}  // namespace korva
