#pragma once

#include "PrivateBus.h"

#include "nq/core/RealtimePriority.h"

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace nq::te::test
{
constexpr std::int64_t serviceRtTimeUs = 200000; // what RealtimeKit grants by default

/** While it lives, this thread and every thread it starts may not make themselves real-time:
    CAP_SYS_NICE leaves the thread's effective set and the process's soft RLIMIT_RTPRIO is 0.
    So the requests go to RealtimeKit whoever runs the tests. */
class DirectRealtimeRefused
{
public:
    DirectRealtimeRefused()
    {
        syscall (SYS_capget, header(), saved);
        auto dropped = std::to_array (saved);
        dropped[CAP_TO_INDEX (CAP_SYS_NICE)].effective &= ~CAP_TO_MASK (CAP_SYS_NICE);
        syscall (SYS_capset, header(), dropped.data());
        getrlimit (RLIMIT_RTPRIO, &savedRtPrio);
        const rlimit none { 0, savedRtPrio.rlim_max };
        setrlimit (RLIMIT_RTPRIO, &none);
    }

    ~DirectRealtimeRefused()
    {
        setrlimit (RLIMIT_RTPRIO, &savedRtPrio);
        syscall (SYS_capset, header(), saved);
    }

private:
    __user_cap_data_struct saved[_LINUX_CAPABILITY_U32S_3] {};
    __user_cap_header_struct head {};
    rlimit savedRtPrio {};

    __user_cap_header_struct* header()
    {
        head = { _LINUX_CAPABILITY_VERSION_3, 0 };
        return &head;
    }
};

/** A private bus made the place RealtimeKit is asked, and the log lines the requests write;
    the settings and the process's limits are put back afterwards. */
class RealtimeKitScope
{
public:
    RealtimeKitScope()
    {
        getrlimit (RLIMIT_RTTIME, &savedRtTime);
        core::RealtimePriority::setBusAddress (bus.getAddress());
        core::RealtimePriority::setLogSink (
            [this] (const std::string& line)
            {
                std::lock_guard guard (lock);
                lines.push_back (line);
            });
    }

    ~RealtimeKitScope()
    {
        core::RealtimePriority::setBusAddress ({});
        core::RealtimePriority::setLogSink (nullptr);
        core::RealtimePriority::setReplyTimeout (std::chrono::milliseconds (1000));
        setrlimit (RLIMIT_RTTIME, &savedRtTime);
    }

    std::vector<std::string> logLines() const
    {
        std::lock_guard guard (lock);
        return lines;
    }

    /** The limit RealtimeKit makes the client set: its own, unless the process had a lower one. */
    rlim_t expectedRtTime() const
    {
        const auto wanted = (rlim_t)serviceRtTimeUs;
        return savedRtTime.rlim_max == RLIM_INFINITY ? wanted : std::min (savedRtTime.rlim_max, wanted);
    }

    nq::test::PrivateBus bus;

private:
    rlimit savedRtTime {};
    mutable std::mutex lock;
    std::vector<std::string> lines;
};
} // namespace nq::te::test
