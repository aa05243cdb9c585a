#pragma once

#include "nq/core/Error.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace nq::test
{
/** The bundle "<name>.vst3" as the build tree lays it out. */
juce::File vst3BundleInBuildTree (const juce::String& name);

/** Loads VST3 bundles through JUCE's VST3 host, as a DAW would. */
class Vst3Host
{
public:
    /** The bundle's single plug-in class, or why it could not be read. */
    core::Result<juce::PluginDescription> describe (const juce::File& bundle);

    /** A new instance, prepared at the given rate and block size. */
    core::Result<std::unique_ptr<juce::AudioPluginInstance>> instantiate (const juce::PluginDescription& description,
                                                                          double sampleRate, int blockSize);

    /** The plug-in's saved state, as a host stores it in a project. */
    static juce::MemoryBlock saveState (juce::AudioPluginInstance& instance);

    /** Hands a saved state back to the plug-in, as a host does on load. */
    static void restoreState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state);

private:
    juce::VST3PluginFormat format;
};
} // namespace nq::test
