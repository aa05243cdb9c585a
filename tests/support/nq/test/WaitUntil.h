#pragma once

#include <juce_events/juce_events.h>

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
} // namespace nq::test
