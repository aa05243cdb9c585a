#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace nq::app
{
/** Notices when the message thread stops responding and writes one hang report per stall
    (stall time, audio state and the stack traces of all threads, taken by gdb) into the
    report folder. The heartbeat is a message-thread timer; the check runs on a thread of
    its own, which never touches the stalled thread. Create and destroy on the message thread. */
class HangWatchdog
    : public juce::Thread
    , public juce::Timer
{
public:
    /** What the report says about audio; either callback may be empty. Called on the watchdog thread. */
    struct AudioProbe
    {
        std::function<float()> cpuLoad; // the engine's audio load, 1.0 = 100 %
        std::function<double()> streamTime; // the device's stream time in seconds; grows while audio runs
    };

    /** The debugger the report runs; tests put a stand-in program here. */
    struct Debugger
    {
        juce::String program { "gdb" }; // a name looked up on PATH, or a path
        int timeoutMs = 30000;
    };

    static constexpr int heartbeatPeriodMs = 250;
    static constexpr int checkPeriodMs = 500;
    static constexpr double stallThresholdSeconds = 4.0;
    static constexpr int streamSamplePauseMs = 500;
    static constexpr int stopTimeoutMs = 2000;

    /** Milliseconds since any fixed moment, read on both threads; tests step one by hand
        instead of stalling their message thread for seconds. */
    using Clock = std::function<double()>;

    /** Starts the heartbeat and the thread; reports go into the folder (created when needed). */
    HangWatchdog (juce::File reportFolder, AudioProbe probe);
    HangWatchdog (juce::File reportFolder, AudioProbe probe, Debugger debugger, Clock clock = {});

    /** Stops the heartbeat, then the thread (a running debugger is killed). */
    ~HangWatchdog() override;

    void run() override;
    void timerCallback() override;

private:
    void writeReport (double stallSeconds);

    juce::File reportFolder;
    AudioProbe probe;
    Debugger debugger;
    Clock clock;
    std::atomic<double> lastHeartbeat;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HangWatchdog)
};
} // namespace nq::app
