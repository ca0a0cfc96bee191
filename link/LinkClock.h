#pragma once
// The time the link and the session run on. The program uses the steady clock; tests hand in a
// clock of their own and move it on, so the wire's timing rules are checked without waiting.

#include <chrono>
#include <functional>

namespace korva {

using LinkTime = std::chrono::steady_clock::time_point;
using LinkDuration = std::chrono::milliseconds;
using LinkClock = std::function<LinkTime()>;

inline LinkTime SteadyNow() {
    return std::chrono::steady_clock::now();
}

// "Nothing due": later than any deadline the link or the session will ever arm.
constexpr LinkTime kNever = LinkTime::max();

}  // namespace korva
