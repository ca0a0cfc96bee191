/*
 * Routes callback calls from many relays, each known by its address, to the receiver that claimed
 * it, through one RpcServer. A claim goes from claimed to active to ended: Claim reserves the
 * address, Activate admits it and starts the server, Deactivate and Release end it, and Release
 * also frees the address and stops the server once no claim stays active. tableMutex_ guards the
 * map and states, each claim's callMutex is held across a call into its receiver, and lifeMutex_
 * orders server starts and stops.
 */
#include "remote/CallbackHub.h"

#include <utility>

#include "remote/LogLimiter.h"
#include "remote/RpcPdu.h"

namespace korva {

CallbackHub::CallbackHub() : CallbackHub(Settings{}) {}

CallbackHub::CallbackHub(Settings settings)
    : settings_(std::move(settings)),
      port_(settings_.port),
      server_(
          rpc::kCallbackInterface,
          [this](const std::string& peer, std::uint16_t opnum, const rpc::Bytes& stub) {
              // Runs on the server's threads; the peer is looked up as a relay address.
              return Dispatch(peer, opnum, stub);
          },
          settings_.limits) {
    // No host may connect before a relay has attached.
    server_.SetAllowedHosts({});
    // Server log lines reach every active receiver through the limiter.
    log_ = std::make_shared<rpc::LogLimiter>([this](const std::string& line) { Broadcast(line); });
    server_.SetLog(log_);
}

CallbackHub::~CallbackHub() {
    server_.Stop();
}

CallbackHub::Ticket CallbackHub::Claim(const std::string& relay, CallbackReceiver* receiver,
                                       std::string& error) {
    Entry old;
    Entry entry = std::make_shared<Claimed>();
    {
        std::lock_guard<std::mutex> lock(tableMutex_);
        auto it = byRelay_.find(relay);
        if (it != byRelay_.end()) {
            if (it->second->owner != receiver) {
                error = "another head already uses the relay at " + relay;
                return 0;
            }
            old = it->second;
            // A re-claim by the same receiver: the old entry ends, and its ticket is no longer
            // found once the map entry below replaces it.
            old->state = State::kEnded;
        }
        entry->relay = relay;
        entry->owner = receiver;
        // Tickets start at 1 and only grow, so 0 never names a claim.
        entry->ticket = ++lastTicket_;
        byRelay_[relay] = entry;
        // The old claim may have been active, so the allowed hosts are recomputed without it.
        if (old) AllowActiveLocked();
    }
    // End waits out a call under way, so it runs after tableMutex_ is released, leaving other
    // relays' dispatches free meanwhile.
    if (old) End(*old);
    return entry->ticket;
}

bool CallbackHub::Activate(Ticket ticket, std::string& error) {
    std::lock_guard<std::mutex> life(lifeMutex_);
    {
        std::lock_guard<std::mutex> lock(tableMutex_);
        const Entry entry = FindLocked(ticket);
        if (!entry || entry->state != State::kClaimed) return false;
        entry->state = State::kActive;
        {
            std::lock_guard<std::mutex> call(entry->callMutex);
            // From here Dispatch passes calls on to the owner.
            entry->calling = entry->owner;
        }
        AllowActiveLocked();
    }
    if (server_.Running()) return true;
    // port_ may be 0 at first; the port the server got is then kept for every later start.
    if (!server_.Start(settings_.address, port_, error)) return false;
    port_ = server_.Port();
    return true;
}

void CallbackHub::Deactivate(Ticket ticket) {
    Entry entry;
    {
        std::lock_guard<std::mutex> lock(tableMutex_);
        entry = FindLocked(ticket);
        if (!entry) return;
        entry->state = State::kEnded;
        AllowActiveLocked();
    }
    End(*entry);
}

void CallbackHub::Release(Ticket ticket) {
    std::lock_guard<std::mutex> life(lifeMutex_);
    Entry entry;
    bool idle = false;
    {
        std::lock_guard<std::mutex> lock(tableMutex_);
        entry = FindLocked(ticket);
        if (!entry) return;
        entry->state = State::kEnded;
        byRelay_.erase(entry->relay);
        AllowActiveLocked();
        idle = !AnyActiveLocked();
    }
    End(*entry);
    // Joins the server's threads, which may be waiting for the locks given up above.
    if (idle) server_.Stop();
}

void CallbackHub::Forget(CallbackReceiver* receiver) {
    std::vector<Ticket> held;
    {
        std::lock_guard<std::mutex> lock(tableMutex_);
        for (const auto& [relay, entry] : byRelay_)
            if (entry->owner == receiver) held.push_back(entry->ticket);
    }
    // Release takes the table lock itself, so the tickets are gathered first and released outside
    // it.
    for (const Ticket ticket : held) Release(ticket);
}

bool CallbackHub::Listen(std::string& error) {
    std::lock_guard<std::mutex> life(lifeMutex_);
    if (server_.Running()) return true;
    if (!server_.Start(settings_.address, port_, error)) return false;
    port_ = server_.Port();
    return true;
}

bool CallbackHub::Serves(Ticket ticket) const {
    if (!server_.Running()) return false;
    std::lock_guard<std::mutex> lock(tableMutex_);
    const Entry entry = FindLocked(ticket);
    return entry && entry->state == State::kActive;
}

std::uint32_t CallbackHub::Dispatch(const std::string& peer, std::uint16_t opnum,
                                    const rpc::Bytes& stub) {
    Entry entry;
    {
        std::lock_guard<std::mutex> lock(tableMutex_);
        const auto it = byRelay_.find(peer);
        // The entry is copied out as a shared pointer, so it stays alive even if a Release removes
        // it from the map before the call.
        if (it != byRelay_.end() && it->second->state == State::kActive) entry = it->second;
    }
    if (entry) {
        std::lock_guard<std::mutex> call(entry->callMutex);
        // calling is null once End has run, so a call racing a deactivation falls through to the
        // refusal.
        if (entry->calling != nullptr) return entry->calling->OnRelayCall(opnum, stub);
    }
    // Admitted while its head was attached, calling after that head let the relay go.
    log_->Event("late " + peer, "refused a callback from " + peer + " (no head attached there)",
                "callbacks refused from " + peer + " (no head attached there)");
    return rpc::status::kAccessDenied;
}

void CallbackHub::Broadcast(const std::string& line) {
    std::vector<Entry> active;
    {
        std::lock_guard<std::mutex> lock(tableMutex_);
        for (const auto& [relay, entry] : byRelay_)
            if (entry->state == State::kActive) active.push_back(entry);
    }
    // Each receiver is called under its own callMutex, outside the table lock.
    for (const Entry& entry : active) {
        std::lock_guard<std::mutex> call(entry->callMutex);
        if (entry->calling != nullptr) entry->calling->OnServerLog(line);
    }
}

CallbackHub::Entry CallbackHub::FindLocked(Ticket ticket) const {
    if (ticket == 0) return nullptr;
    for (const auto& [relay, entry] : byRelay_)
        if (entry->ticket == ticket) return entry;
    return nullptr;
}

// Only active claims are admitted; a relay claimed but not yet activated is refused as it
// connects.
void CallbackHub::AllowActiveLocked() {
    std::vector<std::string> hosts;
    for (const auto& [relay, entry] : byRelay_)
        if (entry->state == State::kActive) hosts.push_back(relay);
    server_.SetAllowedHosts(std::move(hosts));
}

bool CallbackHub::AnyActiveLocked() const {
    for (const auto& [relay, entry] : byRelay_)
        if (entry->state == State::kActive) return true;
    return false;
}

void CallbackHub::End(Claimed& entry) {
    std::lock_guard<std::mutex> call(entry.callMutex);
    // Taking callMutex waits for any call into the receiver to return before clearing it.
    entry.calling = nullptr;
}

}  // namespace korva
