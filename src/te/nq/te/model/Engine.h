#pragma once

#include "nq/te/model/EngineBehaviour.h"
#include "nq/te/model/UpperLayerPtr.h"
#include "nq/te/core/UIBehaviour.h"

#include "nq/core/Error.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace juce
{
class AudioThumbnailCache;
class PluginDescription;
class ValueTree;
} // namespace juce

namespace nq::te
{
class AudioFileFormatManager;
class AudioTrack;
enum class FreezeType;
class ClipAudioCache;
class ClipReadAhead;
class DeviceManager;
class Edit;
class EditInputDevices;
class ParameterControlMappings;
class Plugin;
class TransportControl;
class MidiLearnState;
class PluginManager;
class ProjectManager;
class PropertyStorage;
class TemporaryFileManager;

/** The one engine of a program: owns the settings, devices, plug-in list and
    the two behaviour objects through which the host application sets policy.
    Create it on the message thread and destroy it there, after every Edit.
    The edit model sees the engine through this header only: the parts of the layers above the
    model are named here, and engine/, which sees every layer, builds them. The model makes an
    edit's upper parts through the virtual functions below, so it links nothing of those layers. */
class Engine
{
public:
    /** Builds the engine; null behaviours are replaced by the default ones. */
    Engine (juce::String applicationName, std::unique_ptr<UIBehaviour> uiBehaviour,
            std::unique_ptr<EngineBehaviour> engineBehaviour);

    /** An engine with the default behaviours. */
    explicit Engine (juce::String applicationName);

    virtual ~Engine();

    Engine (const Engine&) = delete;
    Engine& operator= (const Engine&) = delete;

    /** The name the settings folder and the scan worker are named after. */
    const juce::String& getApplicationName() const noexcept { return applicationName; }

    PropertyStorage& getPropertyStorage() const noexcept { return *propertyStorage; }
    TemporaryFileManager& getTemporaryFileManager() const noexcept { return *temporaryFileManager; }
    AudioFileFormatManager& getAudioFileFormatManager() const noexcept { return *audioFileFormatManager; }
    EngineBehaviour& getEngineBehaviour() const noexcept { return *engineBehaviour; }
    UIBehaviour& getUIBehaviour() const noexcept { return *uiBehaviour; }
    DeviceManager& getDeviceManager() const noexcept { return *deviceManager; }
    PluginManager& getPluginManager() const noexcept { return *pluginManager; }
    MidiLearnState& getMidiLearnState() const noexcept { return *midiLearnState; }
    ProjectManager& getProjectManager() const noexcept { return *projectManager; }
    /** Waveform overviews shared by every thumbnail, with the thread that builds them.
        Thumbnails are deleted before the engine. */
    juce::AudioThumbnailCache& getThumbnailCache() const noexcept { return *thumbnailCache; }
    /** The thread that reads long clip sources from disk ahead of every player. */
    ClipReadAhead& getClipReadAhead() const noexcept { return *clipReadAhead; }

    //==============================================================================
    /** Parts of an edit that belong to the layers above the edit model, made while the edit is
        built (message thread); the edit owns them. */
    virtual UpperLayerPtr<ClipAudioCache> createClipAudioCache();
    virtual UpperLayerPtr<EditInputDevices> createEditInputDevices (Edit&);
    virtual UpperLayerPtr<TransportControl> createTransport (Edit&);
    virtual UpperLayerPtr<ParameterControlMappings> createParameterControlMappings (Edit&);
    /** The node of a new hosted plug-in of that description. */
    virtual juce::ValueTree createExternalPluginState (const juce::PluginDescription&);
    /** The object over a hosted plug-in's node, for the edit's plug-in cache. */
    virtual Plugin* createExternalPlugin (Edit&, const juce::ValueTree&);
    /** The freeze render behind AudioTrack::setFrozen (true). */
    virtual core::Result<void> renderTrackFreeze (AudioTrack&, FreezeType);

private:
    juce::String applicationName;
    std::unique_ptr<UIBehaviour> uiBehaviour;
    std::unique_ptr<EngineBehaviour> engineBehaviour;
    std::unique_ptr<PropertyStorage> propertyStorage;
    std::unique_ptr<TemporaryFileManager> temporaryFileManager;
    std::unique_ptr<AudioFileFormatManager> audioFileFormatManager;
    std::unique_ptr<DeviceManager> deviceManager;
    std::unique_ptr<PluginManager> pluginManager;
    std::unique_ptr<MidiLearnState> midiLearnState;
    std::unique_ptr<ProjectManager> projectManager;
    std::unique_ptr<juce::AudioThumbnailCache> thumbnailCache;
    std::unique_ptr<ClipReadAhead> clipReadAhead;
};
} // namespace nq::te
