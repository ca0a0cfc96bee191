#pragma once
// Listens for the head's answer to "/REMOTE+" and "/REMOTE-" (which the main window queues on
// the link itself) and tells the main window that the remote mode changed.

#include <string>

#include "link/Request.h"

namespace korva {

class CRemoteRequest : public CRequest {
public:
    CRemoteRequest();

    void OnReply(const std::string& line) override;
};

}  // namespace korva
