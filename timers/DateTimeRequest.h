#pragma once
// The date/time strip's request: carries the "/DATE" and "/TIME" commands that set the head's
// clock and hands their acknowledgements to the page. Its own command "DATE" is never activated.

#include <string>

#include "link/Request.h"

namespace korva {

class CDateTimeRequest : public CRequest {
public:
    CDateTimeRequest();

    // A date acknowledgement and a time acknowledgement each notify, so a line carrying both
    // notifies twice.
    void OnReply(const std::string& line) override;
    // Nothing to ask: it only carries the strip's commands.
    void OnOnline() override {}
};

}  // namespace korva
