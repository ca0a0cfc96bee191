#pragma once
// Listens for the head's error answers and its unasked "EO" error output, and hands each one to
// the session as an error text. It is never activated; it only listens.

#include <string>

#include "link/Request.h"

namespace korva {

class CErrorRequest : public CRequest {
public:
    CErrorRequest();

    // One line can pass both tests; each hands on a text of its own.
    void OnReply(const std::string& line) override;
    void Reset() override { SetActive(false); }
};

}  // namespace korva
