#include "bench/relay-attack/SoakPanel.h"

#include <algorithm>

#include "remote/RpcStubs.h"

namespace korva::bench {

SoakPanel::SoakPanel(std::uint16_t relayPort, std::uint16_t callbackPort)
    : relayPort_(relayPort),
      callbackPort_(callbackPort),
      server_(rpc::kCallbackInterface,
              [this](const std::string&, std::uint16_t opnum, const rpc::Bytes& stub) {
                  std::string text;
                  // Any other opnum, or a stub that does not decode, gets kBadStubData.
                  if (opnum != rpc::op::kCallbackText || !rpc::DecodeCallbackText(stub, text))
                      return rpc::status::kBadStubData;
                  return OnCallback(text);
              }) {
    server_.SetAllowedHosts({"127.0.0.1"});
}

bool SoakPanel::Start(std::string& error) {
    return server_.Start("127.0.0.1", callbackPort_, error);
}

rpc::CallOutcome SoakPanel::Send(const std::string& text) {
    rpc::RelayArguments args;
    args.address = {127, 0, 0, 1};
    args.number = 1000;
    args.name = "Zorb";
    args.text = text;
    // The remote link's time-outs.
    rpc::CallTarget target{"127.0.0.1", relayPort_, {}, 2000, 3000};
    return rpc::CallProcedure(target, rpc::kRelayInterface, rpc::op::kRelaySend,
                              rpc::EncodeRelaySend(args));
}

bool SoakPanel::Attach() {
    rpc::RelayArguments args;
    args.address = {127, 0, 0, 1};
    args.number = 1000;
    args.name = "Zorb";
    rpc::CallTarget target{"127.0.0.1", relayPort_, {}, 2000, 3000};
    return rpc::CallProcedure(target, rpc::kRelayInterface, rpc::op::kRelayAttach,
                              rpc::EncodeRelayAttach(args))
        .ok;
}

bool SoakPanel::Poll() {
    // polls_ is changed without the lock, so Poll must be called from one thread at a time.
    const std::uint64_t n = ++polls_;
    const auto asked = Clock::now();
    if (!Send("?STAT " + std::to_string(n) + "\r").ok) return false;
    std::unique_lock<std::mutex> lock(mutex_);
    // The two seconds count from before the Send, so a slow relay call shortens the wait. answers_
    // keeps every number, so an echo that arrived before the wait began still counts.
    return answered_.wait_until(lock, asked + std::chrono::seconds(2),
                                [&] { return answers_.count(n) != 0; });
}

std::uint32_t SoakPanel::OnCallback(const std::string& text) {
    const auto now = Clock::now();
    std::lock_guard<std::mutex> lock(mutex_);
    if (text.rfind("TICK ", 0) == 0) {
        ticks_.push_back(now);
    } else if (text.rfind("OK ?STAT ", 0) == 0) {
        // 9 is the length of "OK ?STAT ", so "OK ?STAT 17" records 17.
        answers_.insert(std::strtoull(text.c_str() + 9, nullptr, 10));
        answered_.notify_all();
    }
    return 0;
}

SoakPanel::Clock::duration SoakPanel::LongestTickGap(Clock::time_point since) {
    std::lock_guard<std::mutex> lock(mutex_);
    Clock::duration longest{};
    Clock::time_point last = since;
    for (const auto& tick : ticks_) {
        if (tick < since) continue;
        longest = std::max(longest, tick - last);
        last = tick;
    }
    // The open stretch from the last tick, or from since if there is none, to now also counts. For
    // example, ticks at +200 and +400 ms with now at +1200 ms give 800 ms.
    longest = std::max(longest, Clock::now() - last);
    return longest;
}

}  // namespace korva::bench
