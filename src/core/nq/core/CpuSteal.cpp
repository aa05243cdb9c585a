/*
 * Averages the kernel's per-core steal counters over the cores this process may run on. The
 * overload without arguments gathers the affinity, the text and the tick rate; the other does the
 * parsing from its arguments alone.
 */
#include "nq/core/CpuSteal.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <sched.h>
#include <unistd.h>

namespace nq::core
{
double stolenSecondsPerCore (std::string_view procStat, const std::function<bool (int core)>& isAllowed,
                             double ticksPerSecond)
{
    double ticks = 0.0;
    int cores = 0;
    while (!procStat.empty())
    {
        const auto end = procStat.find ('\n');
        std::istringstream line (std::string (procStat.substr (0, end)));
        procStat.remove_prefix (end == std::string_view::npos ? procStat.size() : end + 1);
        // "cpuN user nice system idle iowait irq softirq steal ..."; the "cpu" line sums every core.
        std::string name;
        line >> name;
        int core = -1;
        // The sum line "cpu" is dropped by its length; "cpu12" gives core 12.
        if (name.size() <= 3 || name.compare (0, 3, "cpu") != 0 ||
            std::from_chars (name.data() + 3, name.data() + name.size(), core).ec != std::errc() || !isAllowed (core))
            continue;
        double field = 0.0;
        // A line with fewer than eight numbers adds neither ticks nor a core.
        for (int k = 0; k < 8 && line >> field; ++k)
            if (k == 7)
            {
                ticks += field;
                ++cores;
            }
    }
    // Steal of 300 and 100 ticks on two cores at 100 per second gives 400 / 100 / 2 = 2 seconds.
    return cores > 0 && ticksPerSecond > 0.0 ? ticks / ticksPerSecond / cores : 0.0;
}

double stolenSecondsPerCore()
{
    cpu_set_t allowed;
    CPU_ZERO (&allowed);
    if (sched_getaffinity (0, sizeof (allowed), &allowed) != 0)
        return 0.0;
    // A file that cannot be opened leaves the text empty, and the result is 0.
    std::ifstream file ("/proc/stat");
    const std::string text ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    return stolenSecondsPerCore (
        text, [&allowed] (int core) { return core >= 0 && core < CPU_SETSIZE && CPU_ISSET (core, &allowed); },
        (double)::sysconf (_SC_CLK_TCK));
}
} // namespace nq::core
