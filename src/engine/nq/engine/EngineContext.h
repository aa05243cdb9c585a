#pragma once

#include "nq/te/engine/Engine.h"

#include <juce_audio_devices/juce_audio_devices.h>

namespace nq::te
{
class DeviceManager;
class Edit;
class PropertyStorage;
} // namespace nq::te

namespace nq::engine
{
class TaskProgressPresenter;

/** Owns the program's one engine, built with the program's engine and UI behaviours.
    Makes the built-in plug-ins known and creatable through the engine, switches the audio
    inputs on and sizes their retrospective record buffers. Every service that needs the
    engine gets this context by reference. Message thread only. */
class EngineContext
{
public:
    /** Builds the engine; the retrospective record setting starts at 1 s. */
    explicit EngineContext (const juce::String& applicationName);
    ~EngineContext();

    EngineContext (const EngineContext&) = delete;
    EngineContext& operator= (const EngineContext&) = delete;

    te::Engine& getEngine() noexcept { return engine; }
    te::DeviceManager& getDeviceManager();
    juce::AudioDeviceManager& getAudioDeviceManager();
    /** The engine's settings, where views keep what they remember between runs. */
    te::PropertyStorage& getPropertyStorage();

    /** Lists the catalogue's plug-ins (format "NQ") as known and routes their creation to
        the catalogue; every other description still goes to the plug-in formats. */
    void registerInternalPlugins();

    /** Every wave input: monitor mode automatic, enabled. MIDI inputs are left alone. */
    void enableAllAudioInputs();

    /** 30 s for inputs that feed a track and for every non-audio input, 1 s for idle audio inputs. */
    static void sizeRetrospectiveBuffers (te::Edit& edit);

    /** Forwarded to the program's UI behaviour; nothing happens with another one. */
    void setFocusedEdit (te::Edit* edit);
    void setProgressPresenter (TaskProgressPresenter* presenter);

    /** True when this process was started as the engine's plug-in scan worker (and has done its scan). */
    static bool handlePluginScanWorkerStartup (const juce::String& commandLine);

private:
    te::Engine engine;
};
} // namespace nq::engine
