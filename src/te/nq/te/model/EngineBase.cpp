/*
 * Builds the services the edit model shares, in the constructor body because some depend on
 * earlier ones.
 */
#include "nq/te/model/EngineBase.h"

#include "nq/te/core/AudioFileFormatManager.h"
#include "nq/te/model/MidiLearnState.h"
#include "nq/te/core/ProjectManager.h"
#include "nq/te/core/PropertyStorage.h"
#include "nq/te/core/TemporaryFileManager.h"

#include "nq/core/RealtimePriority.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace nq::te
{
EngineBase::EngineBase (juce::String name, std::unique_ptr<UIBehaviour> ui, std::unique_ptr<EngineBehaviour> behaviour)
    : applicationName (std::move (name)),
      uiBehaviour (ui != nullptr ? std::move (ui) : std::make_unique<UIBehaviour>()),
      engineBehaviour (behaviour != nullptr ? std::move (behaviour) : std::make_unique<EngineBehaviour>())
{
    propertyStorage = std::make_unique<PropertyStorage> (applicationName);
    // a refused real-time priority for the audio threads belongs in the program's log
    core::RealtimePriority::setLogSink ([] (const std::string& line)
                                        { juce::Logger::writeToLog (juce::String::fromUTF8 (line.c_str())); });
    // Needs the property storage made above, which supplies its folder.
    temporaryFileManager = std::make_unique<TemporaryFileManager> (propertyStorage->getAppPrefsFolder());
    audioFileFormatManager = std::make_unique<AudioFileFormatManager>();
    midiLearnState = std::make_unique<MidiLearnState>();
    // Receives this engine while it is still under construction: the thumbnail cache and
    // everything in derived classes do not exist yet.
    projectManager = std::make_unique<ProjectManager> (*this);
    thumbnailCache = std::make_unique<juce::AudioThumbnailCache> (1000); // overviews kept in memory
}

// Defined here because the header only forward-declares most of the owned types, and unique_ptr
// needs them complete to delete them. Members go in reverse order of declaration, so the property
// storage outlives the managers made after it.
EngineBase::~EngineBase() = default;
} // namespace nq::te
