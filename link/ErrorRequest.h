#pragma once
// Listens for the head's error answers, its unasked "EO" error output and the link's own
// "Connection-Error" pseudo-line, and hands each one to the main window as an error text.
// It is never activated; it only listens.

#include <deque>
#include <string>

#include "link/Request.h"

namespace korva {

class CErrorRequest : public CRequest {
public:
    // Texts not yet taken by the owner; a listener without an owner must not grow forever.
    static constexpr size_t kMaxPendingTexts = 32;

    CErrorRequest();

    void OnReply(const std::string& line) override;
    void Reset() override { SetActive(false); }

    // The oldest error text not yet taken, removed from the request; empty when there is none.
    std::string TakeErrorText();
    // The text the next TakeErrorText() would return.
    std::string ErrorText() const;

private:
    void Hand(std::string text);

    // One line can pass up to three tests before the owner handles the first notification, so
    // each notification gets its own text instead of all of them reading the last one.
    std::deque<std::string> errorTexts_;
};

}  // namespace korva
