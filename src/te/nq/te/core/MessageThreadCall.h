#pragma once

#include <functional>

namespace nq::te
{
/** Runs fn on the message thread and waits for it: directly when already there (or when
    there is no message manager), else posted. False when it could not be posted; fn has
    not run then. Waits without limit: never call it from a thread that the message thread
    may be waiting for. */
bool callOnMessageThread (std::function<void()> fn);

/** Asked every 10 ms by a caller waiting on the message thread: true ends the wait. */
using StopQuery = std::function<bool()>;

/** True once the calling juce::Thread has been asked to exit; never true on any other thread. */
StopQuery stopWhenThisThreadExits();

/** What becomes of a posted call whose caller stopped waiting before it began. */
enum class IfAbandoned
{
    skip, // it never runs, so fn may use what lives on the caller's stack
    runLater // it runs in its turn, so fn must own everything it uses
};

enum class CallOutcome
{
    ran, // fn has run to its end
    abandoned, // the caller stopped waiting before fn began
    notPosted // fn has not run and never will
};

/** As above, but the wait ends when shouldStop says so while fn has not begun (a worker
    thread whose owner waits on the message thread for it to end, as a progress window's
    cancel does). Once fn has begun on the message thread the caller waits for its end. */
CallOutcome callOnMessageThread (std::function<void()> fn, IfAbandoned, const StopQuery& shouldStop);
} // namespace nq::te
