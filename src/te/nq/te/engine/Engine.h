#pragma once

#include "nq/te/model/EditPartFactory.h"
#include "nq/te/model/EngineBase.h"

#include <memory>

namespace nq::te
{
class ClipReadAhead;
class DeviceManager;
class PluginManager;

/** The one engine of a program: the model's engine (settings, behaviours, formats) with the parts
    of every layer above the model, which it builds and owns: the devices, the plug-in list and the
    thread that reads clips ahead. Create it on the message thread and destroy it there, after
    every Edit. */
class Engine
    : public EngineBase
    , private EditPartFactory
{
public:
    /** Builds the engine; null behaviours are replaced by the default ones. */
    Engine (juce::String applicationName, std::unique_ptr<UIBehaviour> uiBehaviour,
            std::unique_ptr<EngineBehaviour> engineBehaviour);

    /** An engine with the default behaviours. */
    explicit Engine (juce::String applicationName);

    ~Engine() override;

    DeviceManager& getDeviceManager() const noexcept { return *deviceManager; }
    PluginManager& getPluginManager() const noexcept { return *pluginManager; }
    /** The thread that reads long clip sources from disk ahead of every player. */
    ClipReadAhead& getClipReadAhead() const noexcept { return *clipReadAhead; }

    EditPartFactory& getEditPartFactory() override { return *this; }
    juce::ValueTree createExternalPluginState (const juce::PluginDescription&) override;
    Plugin* createExternalPlugin (Edit&, const juce::ValueTree&) override;
    core::Result<void> renderTrackFreeze (AudioTrack&, FreezeType) override;

private:
    std::unique_ptr<DeviceManager> deviceManager;
    std::unique_ptr<PluginManager> pluginManager;
    std::unique_ptr<ClipReadAhead> clipReadAhead;

    UpperLayerPtr<ClipAudioCache> createClipAudioCache() override;
    UpperLayerPtr<EditInputDevices> createEditInputDevices (Edit&) override;
    UpperLayerPtr<TransportControl> createTransport (Edit&) override;
    UpperLayerPtr<ParameterControlMappings> createParameterControlMappings (Edit&) override;
};

/** The engine of an edit, for the code above every engine layer. Every edit's engine is one:
    te::Engine is the model's engine's one implementation. */
Engine& getEngine (const Edit&);
} // namespace nq::te
