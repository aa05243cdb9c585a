#pragma once

#include "nq/core/Error.h"

#include <chrono>
#include <string>

#include <sys/types.h>

namespace nq::core
{
/** The client side of RealtimeKit (org.freedesktop.RealtimeKit1), the system service that
    raises a thread of an unprivileged program to real-time priority. libdbus is opened at run
    time, so nothing here is linked against it and a system without it simply has no service. */
/** Where to reach the service and how long to wait for it. */
struct Request
{
    std::string busAddress; // a D-Bus address; empty: the system bus
    std::chrono::milliseconds timeout { 1000 }; // for the whole exchange, connecting included
};

/** Any thread but the audio thread (it blocks for up to the time-out): asks the service to run
    the thread with kernel id `tid` of this process at `priority` (SCHED_RR). The priority is
    first clamped to the service's MaxRealtimePriority, and this process's RLIMIT_RTTIME (soft
    and hard) is lowered to the service's RTTimeUSecMax, as the service refuses processes that
    could run longer unchecked. Returns the priority granted, or why not (English, for the log). */
Result<int> makeThreadRealtime (pid_t tid, int priority, const Request&);
} // namespace nq::core
