/*
 * Runs a repeating timer whose ticks save a modified project through
 * ProjectService::writeAutosave. The constructor and setInterval both go through applyInterval,
 * which alone starts or stops the timer, while the failing flag carries the outcome from one
 * attempt to the next.
 */
#include "nq/services/project/AutosaveService.h"

#include "nq/services/project/ProjectService.h"

#include "nq/engine/EngineContext.h"
#include "nq/te/core/PropertyStorage.h"

#include <algorithm>
#include <utility>

namespace nq::services
{
namespace
{
const char* const intervalItem = "nqAutosaveSeconds";
// The timer's period is a 32-bit count of milliseconds.
constexpr std::int64_t longestIntervalSeconds = 2147483;
} // namespace

AutosaveService::AutosaveService (ProjectService& projectService, engine::EngineContext& context)
    : project (projectService), engineContext (context)
{
    const auto stored = engineContext.getEngine().getPropertyStorage().getPropertyItem (
        te::SettingID::invalid, intervalItem, (int)defaultIntervalSeconds);
    intervalSeconds = std::max<std::int64_t> (0, static_cast<std::int64_t> (static_cast<juce::int64> (stored)));
    applyInterval();
}

AutosaveService::~AutosaveService() { stopTimer(); }

void AutosaveService::applyInterval()
{
    // The cap comes before the multiplication: 2147483 * 1000 = 2147483000 still fits a 32-bit
    // int, one second more would not. Starting a running timer begins its period anew.
    if (intervalSeconds > 0)
        startTimer (static_cast<int> (std::min (intervalSeconds, longestIntervalSeconds) * 1000));
    else
        stopTimer();
}

void AutosaveService::setInterval (std::int64_t seconds)
{
    intervalSeconds = std::max<std::int64_t> (0, seconds);
    applyInterval();

    auto& storage = engineContext.getEngine().getPropertyStorage();
    storage.setPropertyItem (te::SettingID::invalid, intervalItem, static_cast<int> (intervalSeconds));
    storage.flushSettingsToDisk();
}

void AutosaveService::autosaveNow()
{
    // With nothing to save, the failing flag and the last autosave time stay as they were.
    if (!project.isModified())
        return;

    auto written = project.writeAutosave();
    if (written)
    {
        lastAutosave = juce::Time::getCurrentTime();
        failing = false;
        return;
    }

    juce::Logger::writeToLog (juce::String::fromUTF8 (written.error().message.c_str()));
    // Sets the flag and tests its old value in one step. For the attempts fail, fail, success,
    // fail, listeners hear of the first and the fourth, and isFailing() is already true when they
    // are called.
    if (std::exchange (failing, true))
        return;
    listeners.call ([&written] (Listener& listener) { listener.autosaveFailed (written.error()); });
}

void AutosaveService::timerCallback() { autosaveNow(); }
} // namespace nq::services
