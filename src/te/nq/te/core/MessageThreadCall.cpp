/*
 * Runs a function on the message thread while the calling thread waits. Caller and posted call
 * share a record whose state goes from pending to running to done, or from pending to abandoned
 * when the caller gives up first. Each state change is made under the record's lock, so both sides
 * agree on whether the function had begun.
 */
#include "nq/te/core/MessageThreadCall.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace nq::te
{
namespace
{
/** What the waiting caller and the posted call share; outlives whichever ends first. */
struct PostedCall
{
    enum class State
    {
        pending,
        running,
        done,
        abandoned
    };

    std::mutex lock;
    std::condition_variable changed;
    State state = State::pending;
};

constexpr auto stopPollInterval = std::chrono::milliseconds (10);
} // namespace

bool callOnMessageThread (std::function<void()> fn)
{
    // Without a stop query the wait cannot be abandoned, so anything but notPosted means fn has
    // run.
    return callOnMessageThread (std::move (fn), IfAbandoned::skip, {}) != CallOutcome::notPosted;
}

StopQuery stopWhenThisThreadExits()
{
    auto* thread = juce::Thread::getCurrentThread();
    if (thread == nullptr)
        return {};
    return [thread] { return thread->threadShouldExit(); };
}

CallOutcome callOnMessageThread (std::function<void()> fn, IfAbandoned ifAbandoned, const StopQuery& shouldStop)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || mm->isThisTheMessageThread())
    {
        fn();
        return CallOutcome::ran;
    }

    using State = PostedCall::State;
    auto call = std::make_shared<PostedCall>();
    const bool posted = juce::MessageManager::callAsync (
        [fn = std::move (fn), call, ifAbandoned]
        {
            {
                std::scoped_lock guard (call->lock);
                if (call->state == State::abandoned && ifAbandoned == IfAbandoned::skip)
                    return;
                // With runLater an abandoned call keeps that state while fn runs, as nobody waits
                // for done any more.
                if (call->state == State::pending)
                    call->state = State::running;
            }
            // Called without the lock, so the waiting caller can keep polling the state.
            fn();
            {
                std::scoped_lock guard (call->lock);
                if (call->state == State::running)
                    call->state = State::done;
            }
            call->changed.notify_all();
        });
    if (!posted)
        return CallOutcome::notPosted;

    std::unique_lock guard (call->lock);
    while (call->state != State::done)
    {
        if (call->changed.wait_for (guard, stopPollInterval, [&call] { return call->state == State::done; }))
            break;
        // Once fn is running the query is no longer asked: fn may be using the caller's stack, so
        // the caller has to stay.
        if (call->state != State::pending || !shouldStop)
            continue;
        // Released so that a slow query cannot hold up the message thread, which needs this lock
        // to begin.
        guard.unlock();
        const bool stop = shouldStop();
        guard.lock();
        // fn may have begun while the lock was released; the stop is then ignored and the wait
        // goes on.
        if (stop && call->state == State::pending)
        {
            call->state = State::abandoned;
            return CallOutcome::abandoned;
        }
    }
    return CallOutcome::ran;
}
} // namespace nq::te
