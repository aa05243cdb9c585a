#pragma once

#include <juce_events/juce_events.h>

#include <cstdint>

namespace nq::engine
{
class EngineContext;
}

namespace nq::services
{
class ProjectService;

/** Writes the open project's unsaved state to its autosave file at a fixed interval while
    it has changes. The interval (whole seconds, 0 = off) is one setting for all projects,
    kept as "nqAutosaveSeconds" in the engine's settings; five minutes when never set.
    Message thread only. */
class AutosaveService : private juce::Timer
{
public:
    static constexpr std::int64_t defaultIntervalSeconds = 300;

    /** Reads the stored interval and starts the timer unless it is off. */
    AutosaveService (ProjectService& projectService, engine::EngineContext& engineContext);
    ~AutosaveService() override;

    /** Negative counts as off; stores the interval and restarts the timer with it. */
    void setInterval (std::int64_t seconds);
    std::int64_t getInterval() const noexcept { return intervalSeconds; }

    /** The time of the last successful autosave; zero before the first. */
    juce::Time getLastAutosaveTime() const noexcept { return lastAutosave; }

    /** One attempt: writes the autosave file when the project has unsaved changes; a failure is logged. */
    void autosaveNow();

private:
    void timerCallback() override;
    void applyInterval();

    ProjectService& project;
    engine::EngineContext& engineContext;
    std::int64_t intervalSeconds = defaultIntervalSeconds;
    juce::Time lastAutosave;
};
} // namespace nq::services
