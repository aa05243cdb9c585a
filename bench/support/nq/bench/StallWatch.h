#pragma once

#include <juce_events/juce_events.h>

#include <algorithm>

namespace nq::bench
{
/** Ticks on the message thread every 5 ms while it lives and keeps the longest gap between two
    ticks: how long the program's windows stood still (what the hang watchdog would see). */
struct StallWatch : juce::Timer
{
    StallWatch() { startTimer (5); }
    ~StallWatch() override { stopTimer(); }

    /** Leaves the time since the last tick out: a stall of the benchmark's own, not the program's. */
    void skipGap() { last = now(); }

    /** The longest gap so far, counting the one still open, in milliseconds. */
    double longestMs() const { return std::max (longest, now() - last); }

    void timerCallback() override
    {
        const auto t = now();
        longest = std::max (longest, t - last);
        last = t;
    }

private:
    static double now() { return juce::Time::getMillisecondCounterHiRes(); }
    double last = now(), longest = 0.0;
};
} // namespace nq::bench
