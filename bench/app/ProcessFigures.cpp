/*
 * Reads running totals of CPU time and page faults from Linux; a caller takes two readings and
 * subtracts them to get the cost of the time between. One reading walks this process's threads
 * under /proc, the other asks getrusage for the process as a whole.
 */
#include "ProcessFigures.h"

#include <juce_core/juce_core.h>

#include <algorithm>

#include <sys/resource.h>
#include <unistd.h>

RealtimeThreadCost RealtimeThreadCost::now()
{
    RealtimeThreadCost cost;
    const auto ticksPerSecond = (double)sysconf (_SC_CLK_TCK);
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        const auto text = task.getChildFile ("stat").loadFileAsString();
        // the fields after the name, which may hold spaces, counted from 0 ("state" is 0)
        const auto fields =
            juce::StringArray::fromTokens (text.fromLastOccurrenceOf (")", false, false).trim(), " ", {});
        // Index 38 is the scheduling policy, 0 for ordinary threads. A thread that ended after the
        // listing leaves too few fields and is skipped.
        if (fields.size() > 38 && fields[38].getIntValue() != 0) // a real-time policy
        {
            cost.faults += fields[7].getLargeIntValue() + fields[9].getLargeIntValue();
            // User plus system time in clock ticks: 250 ticks at 100 per second are 2.5 s.
            cost.cpuSeconds += (double)(fields[11].getLargeIntValue() + fields[12].getLargeIntValue()) / ticksPerSecond;
        }
    }
    return cost;
}

double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    auto seconds = [] (const timeval& t) { return (double)t.tv_sec + 1.0e-6 * (double)t.tv_usec; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}
