#pragma once

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace nq::ui
{
/** Keeps worker threads that did not stop in time (a download blocked in a read) until they
    end on their own, then deletes them: a thread is never killed. Owned by the application,
    which destroys it before the services the workers use; its destructor waits for every
    kept thread. Message thread only. */
class ThreadKeeper : private juce::Timer
{
public:
    ThreadKeeper() = default;
    ~ThreadKeeper() override;

    /** Takes a thread that has been asked to exit; deletes it at once when it has already ended. */
    void keep (std::unique_ptr<juce::Thread>);
    /** How many threads are kept and still running. */
    int getNumKept() const noexcept { return (int)kept.size(); }
    /** Deletes the kept threads that have ended. */
    void deleteEnded();

private:
    void timerCallback() override { deleteEnded(); }

    std::vector<std::unique_ptr<juce::Thread>> kept;

    JUCE_DECLARE_NON_COPYABLE (ThreadKeeper)
};
} // namespace nq::ui
