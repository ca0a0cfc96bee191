#pragma once
// One command for the head as a value: its text and how the link treats it. Made once, where
// the command is defined, with the fields named:
//   Command("/REMOTE+").CoalescedBy("/REMOTE").AwaitingAcknowledge("/REMOTE+")
// A received line travels through the same queues as a Command whose text is the line.

#include <string>
#include <utility>

namespace korva {

struct Command {
    std::string text;           // what is sent; in a receive queue, the received line
    std::string coalescingKey;  // a queued command containing this is replaced, not doubled
    bool expectsAcknowledge = false;
    std::string acknowledgeKey;  // the text an acknowledgement line must contain; may be empty

    Command() = default;
    explicit Command(std::string commandText) : text(std::move(commandText)) {}
    Command(std::string commandText, std::string coalescing, bool expects, std::string key)
        : text(std::move(commandText)),
          coalescingKey(std::move(coalescing)),
          expectsAcknowledge(expects),
          acknowledgeKey(std::move(key)) {}

    Command CoalescedBy(std::string key) const {
        Command c = *this;
        c.coalescingKey = std::move(key);
        return c;
    }
    // Re-sent until a line containing `key` (the text itself when empty) acknowledges it.
    Command AwaitingAcknowledge(std::string key = std::string()) const {
        Command c = *this;
        c.expectsAcknowledge = true;
        c.acknowledgeKey = key.empty() ? c.text : std::move(key);
        return c;
    }
    // The key an answer is recognised by, without waiting for it.
    Command AnsweredBy(std::string key) const {
        Command c = *this;
        c.acknowledgeKey = std::move(key);
        return c;
    }

    bool operator==(const Command& other) const {
        return text == other.text && coalescingKey == other.coalescingKey &&
               expectsAcknowledge == other.expectsAcknowledge &&
               acknowledgeKey == other.acknowledgeKey;
    }
};

}  // namespace korva
