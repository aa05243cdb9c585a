#pragma once

#include "nq/te/model/EngineBehaviour.h"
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
class Edit;
class EditPartFactory;
class Plugin;
class MidiLearnState;
class ProjectManager;
class PropertyStorage;
class TemporaryFileManager;

/** The engine as the edit model sees it: the settings, the behaviour objects through which the
    host application sets policy, and the parts of an edit that the layers above the model make.
    Those layers own the rest (devices, plug-in list, read-ahead): the engine layer's engine is the
    one implementation and builds them, so this header names nothing above the model.
    Create it on the message thread and destroy it there, after every Edit. */
class EngineBase
{
public:
    /** Null behaviours are replaced by the default ones. */
    EngineBase (juce::String applicationName, std::unique_ptr<UIBehaviour> uiBehaviour,
                std::unique_ptr<EngineBehaviour> engineBehaviour);

    virtual ~EngineBase();

    EngineBase (const EngineBase&) = delete;
    EngineBase& operator= (const EngineBase&) = delete;

    /** The name the settings folder and the scan worker are named after. */
    const juce::String& getApplicationName() const noexcept { return applicationName; }

    PropertyStorage& getPropertyStorage() const noexcept { return *propertyStorage; }
    TemporaryFileManager& getTemporaryFileManager() const noexcept { return *temporaryFileManager; }
    AudioFileFormatManager& getAudioFileFormatManager() const noexcept { return *audioFileFormatManager; }
    EngineBehaviour& getEngineBehaviour() const noexcept { return *engineBehaviour; }
    UIBehaviour& getUIBehaviour() const noexcept { return *uiBehaviour; }
    MidiLearnState& getMidiLearnState() const noexcept { return *midiLearnState; }
    ProjectManager& getProjectManager() const noexcept { return *projectManager; }
    /** Waveform overviews shared by every thumbnail, with the thread that builds them.
        Thumbnails are deleted before the engine. */
    juce::AudioThumbnailCache& getThumbnailCache() const noexcept { return *thumbnailCache; }

    //==============================================================================
    /** What the model asks of the layers above it (message thread). Makes an edit's parts of those
        layers while the edit is built. */
    virtual EditPartFactory& getEditPartFactory() = 0;
    /** The node of a new hosted plug-in of that description. */
    virtual juce::ValueTree createExternalPluginState (const juce::PluginDescription&) = 0;
    /** The object over a hosted plug-in's node, for the edit's plug-in cache. */
    virtual Plugin* createExternalPlugin (Edit&, const juce::ValueTree&) = 0;
    /** The freeze render behind AudioTrack::setFrozen (true). */
    virtual core::Result<void> renderTrackFreeze (AudioTrack&, FreezeType) = 0;

private:
    juce::String applicationName;
    std::unique_ptr<UIBehaviour> uiBehaviour;
    std::unique_ptr<EngineBehaviour> engineBehaviour;
    std::unique_ptr<PropertyStorage> propertyStorage;
    std::unique_ptr<TemporaryFileManager> temporaryFileManager;
    std::unique_ptr<AudioFileFormatManager> audioFileFormatManager;
    std::unique_ptr<MidiLearnState> midiLearnState;
    std::unique_ptr<ProjectManager> projectManager;
    std::unique_ptr<juce::AudioThumbnailCache> thumbnailCache;
};
} // namespace nq::te
