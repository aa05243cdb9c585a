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
/** "--bench-playback <Projekt.tracktionedit> [Sekunden] [Startsekunde]": opens the project and
    reports the audio set-up. The engine cannot play audio yet, so the measurement itself says
    so and ends the benchmark. */
class PlaybackBenchmark : private juce::Timer
{
public:
    PlaybackBenchmark (engine::EngineContext& engineContext, services::ProjectService& projectService,
                       services::TransportService& transportService, std::function<void()> onFinished);
    ~PlaybackBenchmark() override;

    /** Reads the arguments from the command line's parameters, opens the project and prints
        what it found; true when playback began (never, for now). */
    bool start();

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
    void timerCallback() override {}

    engine::EngineContext& engineContext;
    services::ProjectService& project;
    [[maybe_unused]] services::TransportService& transport;
    std::function<void()> onFinished;
    double measureSeconds = 20.0;
    double startSeconds = 0.0;
};
} // namespace nq::app
