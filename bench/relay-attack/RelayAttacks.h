#pragma once
// What the attacker of the relay attack soak does, one attack at a time, from loopback
// addresses other than the panel's (127.0.0.2 is not allowed, 127.0.0.3 is): hold connections
// with co_cancel keep-alives on the relay and on the panel's callback server, flood an
// association with alter_context, flood the relay with refused calls and connections, bind with
// another protocol version, and send overlong texts and texts to a head that holds them up.
// Each attack returns its figures and whether its own goal held.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bench/relay-attack/SoakHead.h"
#include "bench/relay-attack/SoakPanel.h"

namespace korva::bench {

struct AttackResult {
    std::vector<std::string> figures;
    bool held = true;  // the attack's own goal
};

struct AttackTarget {
    std::uint16_t relayPort = 0;
    std::uint16_t callbackPort = 0;
    SoakPanel* panel = nullptr;
    SoakHead* head = nullptr;
    std::function<long()> relayRssKiB;
    std::function<std::size_t()> relayLogLines;
};

class RelayAttacks {
public:
    explicit RelayAttacks(AttackTarget target) : target_(std::move(target)) {}

    // Run for `seconds`: connections held on both servers, opened again as they are closed.
    AttackResult LockOut(const std::string& from, bool bind, int seconds);
    // Eight connections, each proposing 65,535 new contexts; the relay's resident memory
    // before and after they closed.
    AttackResult AlterContextFlood();
    // 3000 refused calls from an allowed host that has not attached, and 3000 connections from
    // a host not allowed: the relay's log lines for them.
    AttackResult RefusalFlood();
    // Binds of protocol versions 5.2, 6.0 and 4.0: each answered with the right bind_nak.
    AttackResult OtherVersionBinds();
    // A 20 kB text is refused; a 1 kB text written while the head holds the line up does not
    // stop the head's lines reaching the panel, and a short text behind it waits only for it.
    AttackResult LongTexts();

private:
    AttackTarget target_;
};

}  // namespace korva::bench
