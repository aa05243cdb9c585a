#pragma once

#include "nq/engine/EngineContext.h"
#include "nq/te/engine/Engine.h"
#include "nq/te/hosting/PluginManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace nq::test
{
/** A hosted plug-in of the test format "Test": no editor of its own, one program without a
    name, one parameter "level" and its state as the level's text. */
class HostedTestPlugin : public juce::AudioPluginInstance
{
public:
    HostedTestPlugin();

    static juce::PluginDescription describe (const juce::String& name);

    const juce::String getName() const override { return "Test Plugin"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return " "; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override;
    void setStateInformation (const void*, int) override;
    void fillInPluginDescription (juce::PluginDescription&) const override;

    juce::AudioParameterFloat* level = nullptr;
};

/** While alive, the engine makes HostedTestPlugin for descriptions of the format "Test" and
    the known list holds one such description. */
class HostedTestPluginRegistration
{
public:
    explicit HostedTestPluginRegistration (engine::EngineContext&);
    ~HostedTestPluginRegistration();

    juce::String identifier() const { return description.createIdentifierString(); }

private:
    te::PluginManager& manager;
    te::PluginManager::CreatePluginInstanceFunction previous;
    juce::PluginDescription description;
};
} // namespace nq::test
