#include "nq/te/core/MessageThreadCall.h"

#include <juce_events/juce_events.h>

#include <future>

namespace nq::te
{
bool callOnMessageThread (std::function<void()> fn)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || mm->isThisTheMessageThread())
    {
        fn();
        return true;
    }
    auto done = std::make_shared<std::promise<void>>();
    auto future = done->get_future();
    if (!juce::MessageManager::callAsync ([fn = std::move (fn), done]
                                          {
                                              fn();
                                              done->set_value(); }))
        return false;
    future.wait();
    return true;
}
} // namespace nq::te
