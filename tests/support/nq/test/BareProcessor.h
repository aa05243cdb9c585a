#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace nq::test
{
/** A processor for tests with every call a test does not care about answered plainly:
    no MIDI, no editor, one program, no tail, no state. A test overrides only what it
    checks. `Base` may be juce::AudioPluginInstance for a hosted stand-in. */
template <typename Base = juce::AudioProcessor>
class BareProcessor : public Base
{
public:
    using Base::Base;

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

/** How a test's own processor is made known to the plug-in manager: a built-in of this name and id. */
inline juce::PluginDescription describeTestProcessor (const juce::String& name, int uniqueId)
{
    juce::PluginDescription d;
    d.name = name;
    d.manufacturerName = "Tolvane";
    d.pluginFormatName = "NQ";
    d.fileOrIdentifier = "nq:" + juce::String (uniqueId);
    d.uniqueId = d.deprecatedUid = uniqueId;
    return d;
}
} // namespace nq::test
