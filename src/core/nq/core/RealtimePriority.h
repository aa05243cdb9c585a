#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace nq::core
{
/** Makes worker threads real-time: directly (SCHED_FIFO) where the system allows this process
    to, else through RealtimeKit on the system D-Bus; where neither works the thread keeps its
    normal priority and one line goes to the log, however many threads asked. The settings are
    for any thread and take effect for the next request. */
class RealtimePriority
{
public:
    /** How the calling thread runs after a request. */
    enum class Outcome
    {
        direct, // SCHED_FIFO, set by the thread itself
        realtimeKit, // SCHED_RR, granted by RealtimeKit (possibly at a lower priority)
        normal // refused: the thread runs as before
    };

    /** Any thread but the audio thread, at its start (it may block for up to the reply time-out):
        asks for `priority` (1..99, as SCHED_FIFO counts). */
    static Outcome makeCurrentThreadRealtime (int priority);

    /** For worker loops that can stay busy for long (a render faster than real time): a thread
        RealtimeKit made real-time runs under the limit of real-time CPU time without sleeping that
        RealtimeKit requires (RLIMIT_RTTIME), past which the system kills the whole program. Called
        between jobs, this sleeps a few microseconds once the thread has used `pauseAfter` of CPU
        time since its last pause, which starts the count afresh. Free for other threads; no locks,
        no allocation. */
    static void pauseWhenRunLong() noexcept;
    static constexpr std::chrono::milliseconds pauseAfter { 50 };

    /** The lowest real-time priority: above every ordinary thread, below any other real-time one. */
    static int lowestPriority() noexcept;

    /** The D-Bus address RealtimeKit is asked on; empty (the default) is the system bus.
        A new address also lets the next refusal be logged again. */
    static void setBusAddress (std::string address);
    static std::string getBusAddress();

    /** The longest one request waits for the bus and the service (default 1 s). */
    static void setReplyTimeout (std::chrono::milliseconds);

    /** Where the fallback line goes (default: standard error); the program points it at its log. */
    static void setLogSink (std::function<void (const std::string&)>);
};
} // namespace nq::core
