/*
 * Wraps the single engine and forwards requests to its managers, so callers reach devices,
 * settings and plug-ins without building an engine of their own. Plug-in registration fills the
 * engine's list of known plug-ins and replaces its creation function, so both kinds of plug-in are
 * created through one call. The calls about the edit and the progress presenter go to the UI
 * behaviour handed over at construction, found again by a cast because the engine returns it as
 * its base type.
 */
#include "nq/engine/EngineContext.h"

#include "nq/engine/NqEngineBehaviour.h"
#include "nq/engine/NqUIBehaviour.h"

#include "nq/plugins/FactoryPresetLookup.h"
#include "nq/plugins/PluginCatalog.h"
#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/presets/BuiltInPresets.h"
#include "nq/te/devices/DeviceManager.h"
#include "nq/te/model/Edit.h"
#include "nq/te/devices/InputDeviceInstance.h"
#include "nq/te/hosting/PluginManager.h"
#include "nq/te/core/PropertyStorage.h"
#include "nq/te/devices/EditInputDevices.h"

namespace nq::engine
{
EngineContext::EngineContext (const juce::String& applicationName)
    : engine (applicationName, std::make_unique<NqUIBehaviour>(), std::make_unique<NqEngineBehaviour>())
{
    // Set on each construction, so it replaces a value the settings held before.
    engine.getPropertyStorage().setProperty (te::SettingID::retrospectiveRecord, 1.0);
}

EngineContext::~EngineContext() = default;

te::DeviceManager& EngineContext::getDeviceManager() { return engine.getDeviceManager(); }

juce::AudioDeviceManager& EngineContext::getAudioDeviceManager()
{
    return engine.getDeviceManager().getAudioDeviceManager();
}

te::PropertyStorage& EngineContext::getPropertyStorage() { return engine.getPropertyStorage(); }

void EngineContext::registerInternalPlugins()
{
    // The built-in plug-ins' programs are their factory presets.
    plugins::setFactoryPresetProvider (plugins::presets::builtInPresetsFor);

    auto& pluginManager = engine.getPluginManager();

    for (const auto& description : plugins::PluginCatalog::getDescriptions())
        pluginManager.knownPluginList.addType (description);

    auto& formats = pluginManager.pluginFormatManager;
    // The function keeps a reference to the plug-in manager's own format manager, so it must not
    // be copied to a place that outlives that manager.
    pluginManager.createPluginInstance =
        [&formats] (const juce::PluginDescription& description, double sampleRate, int blockSize,
                    juce::String& errorMessage) -> std::unique_ptr<juce::AudioPluginInstance>
    {
        if (plugins::PluginCatalog::isInternal (description))
        {
            auto instance = plugins::PluginCatalog::createInstance (description);
            // A catalogue plug-in that can't be created ends here with a null instance and a
            // message; it is not tried again with the plug-in formats.
            if (instance == nullptr)
                errorMessage =
                    plugins::i18n::format (TRANS ("Unknown NQ plugin: {name}"), { { "name", description.name } });
            return instance;
        }
        return formats.createPluginInstance (description, sampleRate, blockSize, errorMessage);
    };
}

void EngineContext::enableAllAudioInputs()
{
    for (auto* input : engine.getDeviceManager().getWaveInputDevices())
    {
        input->setMonitorMode (te::InputDevice::MonitorMode::automatic);
        input->setEnabled (true);
    }
}

void EngineContext::sizeRetrospectiveBuffers (te::Edit& edit)
{
    for (auto* instance : edit.getEditInputDevices().getAllInputDevices())
    {
        auto& device = instance->getInputDevice();
        const bool physicalAudio = device.getDeviceType() == te::InputDevice::waveDevice;
        const bool feedsTrack = !instance->getTargets().isEmpty();
        // The condition groups as (not audio, or feeds a track). An audio input without targets
        // gives false or false, so 1.0; a MIDI input without targets gives true, so 30.0. The
        // targets are read at the time of the call, so a later change of them needs another call.
        device.updateRetrospectiveBufferLength (!physicalAudio || feedsTrack ? 30.0 : 1.0);
    }
}

void EngineContext::setFocusedEdit (te::Edit* edit)
{
    // The behaviour stores the bare pointer, so pass nullptr before the edit is destroyed.
    if (auto* ui = dynamic_cast<NqUIBehaviour*> (&engine.getUIBehaviour()))
        ui->setFocusedEdit (edit);
}

void EngineContext::setProgressPresenter (TaskProgressPresenter* presenter)
{
    if (auto* ui = dynamic_cast<NqUIBehaviour*> (&engine.getUIBehaviour()))
        ui->setProgressPresenter (presenter);
}

bool EngineContext::handlePluginScanWorkerStartup (const juce::String& commandLine)
{
    return te::PluginManager::startChildProcessPluginScan (commandLine);
}
} // namespace nq::engine
