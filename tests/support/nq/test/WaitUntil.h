#pragma once

#include <juce_events/juce_events.h>

#include <memory>

namespace nq::test
{
/** Runs the message loop until the condition holds; false after a minute, a bound that is
    only a safety net against a hang. */
template <typename Condition>
bool waitUntil (Condition condition)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 60000.0;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

/** Runs the message loop until everything posted before this call has been delivered: what the
    program's own loop does next after a gesture (asynchronous updates first, then what they post). */
inline void deliverPendingMessages()
{
    auto delivered = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    while (!*delivered)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}
} // namespace nq::test
