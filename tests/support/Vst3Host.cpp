/*
 * Loads built VST3 bundles through JUCE's own plug-in format, so tests drive them as a JUCE host
 * does. A test finds a bundle, has it described, and passes that description to instantiate, which
 * returns an instance already prepared to play. State is saved to a memory block that can be
 * restored into the same or another instance.
 */
#include "nq/test/Vst3Host.h"

namespace nq::test
{
juce::File vst3BundleInBuildTree (const juce::String& name)
{
    return juce::File (NQ_VST3_BUILD_DIR).getChildFile (name + ".vst3");
}

core::Result<juce::PluginDescription> Vst3Host::describe (const juce::File& bundle)
{
    if (!bundle.isDirectory())
        return core::fail (core::ErrorCode::notFound, ("no bundle at " + bundle.getFullPathName()).toStdString());

    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());
    // None and several are both errors, because the caller gets a single description and could not
    // tell which class it stood for.
    if (found.size() != 1)
        return core::fail (
            core::ErrorCode::unsupportedContent,
            ("expected one plug-in class in " + bundle.getFileName() + ", found " + juce::String (found.size()))
                .toStdString());
    // Returned as a copy, since the array deletes its descriptions when it goes out of scope.
    return *found[0];
}

core::Result<std::unique_ptr<juce::AudioPluginInstance>>
Vst3Host::instantiate (const juce::PluginDescription& description, double sampleRate, int blockSize)
{
    juce::String error;
    auto instance = format.createInstanceFromDescription (description, sampleRate, blockSize, error);
    // The format may leave the error text empty, so a general message stands in and the failure
    // always says something.
    if (instance == nullptr)
        return core::fail (core::ErrorCode::failed, error.isEmpty()
                                                        ? std::string ("the host could not create the plug-in")
                                                        : error.toStdString());
    // Sets the rate and block size the instance reports before prepareToPlay, where a processor
    // may already read them.
    instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);
    return instance;
}

juce::MemoryBlock Vst3Host::saveState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation (state);
    return state;
}

void Vst3Host::restoreState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state)
{
    instance.setStateInformation (state.getData(), (int)state.getSize());
}
} // namespace nq::test
