#include "nq/core/RealtimePriority.h"

#include "nq/core/RealtimeKit.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <utility>
#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

namespace nq::core
{
namespace
{
struct Settings
{
    std::mutex lock;
    std::string busAddress;
    std::chrono::milliseconds replyTimeout { 1000 };
    std::function<void (const std::string&)> log;
    bool fallbackLogged = false;
};

/** Set on threads RealtimeKit made real-time: only they run under its CPU time limit. */
thread_local bool underRealtimeKitLimit = false;
thread_local std::int64_t cpuAtLastPauseNs = 0;

std::int64_t threadCpuNs() noexcept
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (std::int64_t)now.tv_sec * 1'000'000'000 + now.tv_nsec;
}

Settings& settings()
{
    static Settings s;
    return s;
}

bool setDirectly (int priority) noexcept
{
    sched_param param {};
    param.sched_priority =
        std::clamp (priority, sched_get_priority_min (SCHED_FIFO), sched_get_priority_max (SCHED_FIFO));
    return pthread_setschedparam (pthread_self(), SCHED_FIFO, &param) == 0;
}
} // namespace

RealtimePriority::Outcome RealtimePriority::makeCurrentThreadRealtime (int priority)
{
    if (setDirectly (priority))
        return Outcome::direct;

    core::Request request;
    {
        std::lock_guard guard (settings().lock);
        request.busAddress = settings().busAddress;
        request.timeout = settings().replyTimeout;
    }
    const auto granted = core::makeThreadRealtime (gettid(), priority, request);
    if (granted)
    {
        underRealtimeKitLimit = true;
        cpuAtLastPauseNs = threadCpuNs();
        return Outcome::realtimeKit;
    }

    std::function<void (const std::string&)> log;
    {
        std::lock_guard guard (settings().lock);
        if (std::exchange (settings().fallbackLogged, true))
            return Outcome::normal;
        log = settings().log;
    }
    const std::string line =
        "Echtzeit-Priorität nicht erhalten, Audio-Threads laufen mit normaler Priorität: " + granted.error().message;
    if (log)
        log (line);
    else
        std::fprintf (stderr, "%s\n", line.c_str());
    return Outcome::normal;
}

void RealtimePriority::pauseWhenRunLong() noexcept
{
    if (!underRealtimeKitLimit)
        return;
    const auto now = threadCpuNs();
    if (now - cpuAtLastPauseNs < std::chrono::nanoseconds (pauseAfter).count())
        return;
    // Long enough that the thread really sleeps: a wake-up from sleep resets the system's count.
    const timespec pause { 0, 20'000 };
    nanosleep (&pause, nullptr);
    cpuAtLastPauseNs = threadCpuNs();
}

int RealtimePriority::lowestPriority() noexcept { return sched_get_priority_min (SCHED_FIFO); }

void RealtimePriority::setBusAddress (std::string address)
{
    std::lock_guard guard (settings().lock);
    settings().busAddress = std::move (address);
    settings().fallbackLogged = false;
}

std::string RealtimePriority::getBusAddress()
{
    std::lock_guard guard (settings().lock);
    return settings().busAddress;
}

void RealtimePriority::setReplyTimeout (std::chrono::milliseconds timeout)
{
    std::lock_guard guard (settings().lock);
    settings().replyTimeout = std::max (timeout, std::chrono::milliseconds (1));
}

void RealtimePriority::setLogSink (std::function<void (const std::string&)> sink)
{
    std::lock_guard guard (settings().lock);
    settings().log = std::move (sink);
}
} // namespace nq::core
