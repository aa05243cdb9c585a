#pragma once

#include "nq/core/Error.h"
#include "nq/services/ServiceListeners.h"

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
    /** Told when autosaving starts to fail: once per run of failures, again only after an
        autosave has succeeded in between, so a full disk does not bring a box every tick. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void autosaveFailed (const core::Error& error) = 0;
    };

    static constexpr std::int64_t defaultIntervalSeconds = 300;

    /** Reads the stored interval and starts the timer unless it is off. */
    AutosaveService (ProjectService& projectService, engine::EngineContext& engineContext);
    ~AutosaveService() override;

    /** Negative counts as off; stores the interval and restarts the timer with it. */
    void setInterval (std::int64_t seconds);
    std::int64_t getInterval() const noexcept { return intervalSeconds; }

    /** The time of the last successful autosave; zero before the first. */
    juce::Time getLastAutosaveTime() const noexcept { return lastAutosave; }

    /** One attempt: writes the autosave file when the project has unsaved changes; a failure is
        logged, and the first of a run is told to the listeners. */
    void autosaveNow();

    /** Whether the last attempt failed (and no later one succeeded). */
    bool isFailing() const noexcept { return failing; }

    void addListener (Listener& listener) { listeners.add (listener); }
    void removeListener (Listener& listener) { listeners.remove (listener); }

private:
    void timerCallback() override;
    void applyInterval();

    ProjectService& project;
    engine::EngineContext& engineContext;
    std::int64_t intervalSeconds = defaultIntervalSeconds;
    juce::Time lastAutosave;
    bool failing = false;
    ServiceListeners<Listener> listeners;
};
} // namespace nq::services
