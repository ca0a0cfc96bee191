#pragma once
// Negotiates the checksum mode with the head: asks "?CHK", switches checksums on with "!CHK+"
// when the head allows it, and tells the main window which mode the link must use.

#include <string>

#include "link/Request.h"

namespace korva {

class CChecksumRequest : public CRequest {
public:
    CChecksumRequest();

    void OnReply(const std::string& line) override;
    // The negotiation is not reset: each one starts from what the previous one left.

    bool UseChecksum() const { return useChecksum_; }

private:
    void Conclude(const std::string& line, bool useChecksum);

    bool useChecksum_ = true;
};

}  // namespace korva
