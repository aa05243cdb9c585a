#pragma once

/** What this process's real-time threads (the device's and the helpers') have cost so far: a page
    fault on them stalls a block, and the more CPU time they take, the more a busy machine's host
    keeps their cores from them. */
struct RealtimeThreadCost
{
    long faults = 0;
    double cpuSeconds = 0.0;

    static RealtimeThreadCost now();
};

/** CPU time of the whole process so far, in seconds. */
double processCpuSeconds();
