#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <map>

namespace nq::engine
{
class EngineContext;
}

namespace nq::services
{
class ProjectService;
class TransportService;
} // namespace nq::services

namespace nq::app
{
/** "--bench-playback <Projekt.tracktionedit> [Sekunden] [Startsekunde]": opens the project, plays
    it for 3 s of warm-up and the measuring time, and reports the audio callback's load, the
    dropouts, the time the host took from the program's cores and the CPU time of every thread. */
class PlaybackBenchmark : private juce::Timer
{
public:
    PlaybackBenchmark (engine::EngineContext& engineContext, services::ProjectService& projectService,
                       services::TransportService& transportService, std::function<void()> onFinished);
    ~PlaybackBenchmark() override;

    /** Reads the arguments from the command line's parameters, opens the project, prints what
        it found and starts playback; true when playback began. */
    bool start();

    /** Prints the measurement: time, load, dropouts, the host's steal, the thread table. */
    void report();

    /** "Steal (dem Programm vom Host genommene Kernzeit): 0.4 %": the share of the measured time the
        host of a virtual machine kept the program's cores from running, per core. */
    static juce::String stealLine (double stolenSecondsPerCore, double measuredSeconds);

    /** The measuring time an argument asks for: at least 1 s, 20 s without one. */
    static double measureSecondsFromArgument (const juce::String* argument);

    /** CPU seconds (user + system) of every thread of this process, by thread id. */
    static std::map<int, double> readThreadSeconds();

    /** "<name> [<id>, normal]" or "<name> [<id>, Echtzeit <priority>]". */
    static juce::String describeThread (int threadId);

    /** The per-thread table of the report: threads above 0.5 % of the measured time, largest share
        first; no lines when none is. */
    static juce::StringArray threadTable (const std::map<int, double>& atStart, const std::map<int, double>& atEnd,
                                          double measuredSeconds, const std::function<juce::String (int)>& describe);

private:
    void timerCallback() override;

    engine::EngineContext& engineContext;
    services::ProjectService& project;
    services::TransportService& transport;
    std::function<void()> onFinished;
    std::map<int, double> threadSecondsAtStart;
    double measureSeconds = 20.0;
    double startSeconds = 0.0;
    int ticks = 0, warmupTicks = 12;
    float loadSum = 0.0f, loadPeak = 0.0f;
    int loadSamples = 0;
    int xrunsAtStart = 0;
    double stolenAtStart = 0.0; // seconds per core of the program's cores, at the measurement's start
    bool measuring = false;
};
} // namespace nq::app
