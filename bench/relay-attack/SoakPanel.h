#pragma once
// The panel of the relay attack soak, built from the panel's own remote parts: a callback
// server that admits the relay's host alone (as the remote link runs it), and the relay calls
// the link makes. It attaches once, then polls: each poll sends "?STAT <n>" and counts as
// answered when the relay took it and the head's "OK ?STAT <n>" came back within two seconds.
// It also notes when each of the head's own TICK lines arrived.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "remote/RpcClient.h"
#include "remote/RpcServer.h"

namespace korva::bench {

class SoakPanel {
public:
    using Clock = std::chrono::steady_clock;

    SoakPanel(std::uint16_t relayPort, std::uint16_t callbackPort);
    bool Start(std::string& error);
    void Stop() { server_.Stop(); }

    bool Attach();
    // One poll: true when answered.
    bool Poll();
    // RelaySend of `text` from the panel's host; what the relay said.
    rpc::CallOutcome Send(const std::string& text);
    // The longest time between two TICK lines that arrived after `since`.
    Clock::duration LongestTickGap(Clock::time_point since);
    rpc::RpcServer& Server() { return server_; }

private:
    std::uint32_t OnCallback(const std::string& text);

    std::uint16_t relayPort_;
    std::uint16_t callbackPort_;
    rpc::RpcServer server_;
    std::mutex mutex_;
    std::condition_variable answered_;
    std::set<std::uint64_t> answers_;
    std::vector<Clock::time_point> ticks_;
    std::uint64_t polls_ = 0;
};

}  // namespace korva::bench
