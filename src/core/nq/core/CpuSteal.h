#pragma once

#include <functional>
#include <string_view>

namespace nq::core
{
/** The time, in seconds per core, the host of a virtual machine has kept the cores this process may
    run on (its affinity) from running: the "steal" column of their lines in /proc/stat, 0 on a
    machine of its own. A core taken away in the middle of an audio block delays it whatever the
    program does, so a dropout on a quiet host can be told from one on a busy host. */
double stolenSecondsPerCore();

/** The same, from a text in /proc/stat's layout, over the cores for which isAllowed (core) is true,
    at ticksPerSecond. */
double stolenSecondsPerCore (std::string_view procStat, const std::function<bool (int core)>& isAllowed,
                             double ticksPerSecond);
} // namespace nq::core
