/*
 * Builds the engine's parts on top of the model's engine, takes them down in reverse order, and
 * finds the full engine from an edit.
 */
#include "nq/te/engine/Engine.h"

#include "nq/te/playback/ClipReadAhead.h"
#include "nq/te/devices/DeviceManager.h"
#include "nq/te/model/Edit.h"
#include "nq/te/hosting/PluginManager.h"

namespace nq::te
{
Engine::Engine (juce::String name, std::unique_ptr<UIBehaviour> ui, std::unique_ptr<EngineBehaviour> behaviour)
    : EngineBase (std::move (name), std::move (ui), std::move (behaviour))
{
    deviceManager = std::make_unique<DeviceManager> (*this);
    // When the behaviour declines, the manager exists but stays uninitialised until other code
    // calls initialise().
    if (getEngineBehaviour().autoInitialiseDeviceManager())
        deviceManager->initialise();

    pluginManager = std::make_unique<PluginManager> (*this);
    pluginManager->initialise();

    clipReadAhead = std::make_unique<ClipReadAhead>();
}

Engine::Engine (juce::String name) : Engine (std::move (name), nullptr, nullptr) {}

Engine::~Engine()
{
    clipReadAhead.reset();
    pluginManager.reset();
    deviceManager.reset();
}

Engine& getEngine (const Edit& edit)
{
    // Debug builds check the type; in release the cast is unchecked.
    jassert (dynamic_cast<Engine*> (&edit.engine) != nullptr);
    return static_cast<Engine&> (edit.engine);
}
} // namespace nq::te
