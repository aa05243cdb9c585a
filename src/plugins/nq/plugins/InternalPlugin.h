#pragma once

#include "nq/plugins/FactoryPreset.h"
#include "nq/plugins/PlainValue.h"
#include "nq/plugins/ui/PanelDescription.h"
#include "nq/core/AudioThreadParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <optional>

namespace nq::plugins
{

/**
    The base of every processor the suite builds itself: from an Info record and a parameter layout it makes
    a complete plug-in with buses and their check, a parameter tree that is also the saved state, a description,
    factory programs, a side-chain view and a generated panel editor.

    The plug-in deliverables use the single-program form: one unnamed program, no factory presets,
    and a state restore that reports nothing to stateRestored.
*/
class InternalPlugin
    : public juce::AudioPluginInstance
    , public core::AudioThreadParameters
{
public:
    /** The identity of a plug-in. */
    struct Info
    {
        juce::String name; // also the key of its factory presets
        juce::String category;
        juce::int32 uniqueId = 0;
        bool isInstrument = false; // no main input; accepts MIDI
        bool hasSidechain = false; // adds a stereo side-chain input
        juce::int32 outputBusCount = 0; // stereo output buses; 0 or 1 = the main output only
        bool isMidiEffect = false; // accepts and produces MIDI
    };

    /** Whether programs come from the factory presets (the DAW's plug-ins) or there is a single one (the products). */
    enum class Programs
    {
        factoryPresets,
        single
    };

    InternalPlugin (Info info, juce::AudioProcessorValueTreeState::ParameterLayout layout,
                    Programs programs = Programs::factoryPresets);
    ~InternalPlugin() override;

    static BusesProperties busesFor (const Info& info);
    static juce::PluginDescription makeDescription (const Info& info);

    const Info& getInfo() const noexcept { return info; }
    juce::AudioProcessorValueTreeState& getParameterState() noexcept { return parameters; }

    /** The raw value of a parameter for the audio thread; null when the layout has no such id. */
    std::atomic<float>* parameter (const juce::String& id) const;
    /** The plain value of a parameter for the audio thread, always finite and in range; empty when the
        layout has no such id. */
    PlainValue parameterValue (const juce::String& id) const;

    /** Sets the parameter and the raw value its processing reads (a plain set leaves that to the
        framework's listeners, which a host's automation does not call). */
    void setParameterFromAudioThread (int index, float normalised) noexcept override;

    /** The side-chain channels of the process buffer, without copying; nothing when the side-chain is off. */
    std::optional<juce::AudioBuffer<float>> sidechainOf (juce::AudioBuffer<float>& buffer) const;

    /** The factory presets, loaded on first use. */
    const std::vector<FactoryPreset>& presets();

    const juce::String getName() const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void fillInPluginDescription (juce::PluginDescription& description) const override;

    /** The panel the generated editor shows; by default every ranged parameter as a knob, six to a section. */
    virtual ui::PanelDescription describePanel();

    /** Parameters that program changes leave alone. */
    virtual juce::StringArray parametersKeptByPresets() const;

    /** Called after a state restore with the parameter ids the saved state held, in saved order. */
    virtual void stateRestored (const juce::StringArray& ids);

private:
    juce::AudioProcessorValueTreeState parameters;
    Info info;
    Programs programs;
    struct AutomationTarget
    {
        juce::RangedAudioParameter* parameter = nullptr;
        std::atomic<float>* raw = nullptr;
    };
    std::vector<AutomationTarget> automationTargets; // by parameter index
    std::vector<FactoryPreset> presetCache;
    bool presetsLoaded = false;
    int currentProgram = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InternalPlugin)
};

} // namespace nq::plugins
