#include "nq/core/RealtimePriority.h"

#include "nq/core/RealtimeKit.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <utility>
#include <pthread.h>
#include <sched.h>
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

Settings& settings()
{
    static Settings s;
    return s;
}

bool setDirectly (int priority) noexcept
{
    sched_param param {};
    param.sched_priority = std::clamp (priority, sched_get_priority_min (SCHED_FIFO), sched_get_priority_max (SCHED_FIFO));
    return pthread_setschedparam (pthread_self(), SCHED_FIFO, &param) == 0;
}
} // namespace

RealtimePriority::Outcome RealtimePriority::makeCurrentThreadRealtime (int priority)
{
    if (setDirectly (priority))
        return Outcome::direct;

    realtimeKit::Request request;
    {
        std::lock_guard guard (settings().lock);
        request.busAddress = settings().busAddress;
        request.timeout = settings().replyTimeout;
    }
    const auto granted = realtimeKit::makeThreadRealtime (gettid(), priority, request);
    if (granted)
        return Outcome::realtimeKit;

    std::function<void (const std::string&)> log;
    {
        std::lock_guard guard (settings().lock);
        if (std::exchange (settings().fallbackLogged, true))
            return Outcome::normal;
        log = settings().log;
    }
    const std::string line = "Echtzeit-Priorität nicht erhalten, Audio-Threads laufen mit normaler Priorität: " + granted.error().message;
    if (log)
        log (line);
    else
        std::fprintf (stderr, "%s\n", line.c_str());
    return Outcome::normal;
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
