#pragma once

#include <juce_events/juce_events.h>

#include <chrono>

namespace nq::bench
{
/** The mean wall time of one call of fn (given the call's index), in microseconds. */
template <typename Fn>
double microsecondsPerCall (int calls, Fn&& fn)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (int i = 0; i < calls; ++i)
        fn (i);
    return std::chrono::duration<double, std::micro> (Clock::now() - start).count() / calls;
}

/** Runs the message loop until everything posted before this call has been delivered. */
inline void deliverPendingMessages()
{
    bool delivered = false;
    juce::MessageManager::callAsync ([&delivered] { delivered = true; });
    while (!delivered)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}
} // namespace nq::bench
