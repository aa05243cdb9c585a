/*
 * Gives tests a small concrete product: a ProductProcessor with a fixed parameter layout, a preset
 * manager built on its parameter state, and audio callbacks that output silence. Tests change
 * parameters in plain units through set, which converts to the host's 0 to 1 scale on the way in.
 */
#pragma once

#include "nq/plugins/presets/PresetManager.h"
#include "nq/products/ProductProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace nq::test
{
/** A product with three parameters ("gain", "drive", "voices") and a preset manager over a given folder. */
class TestProduct : public products::ProductProcessor
{
public:
    // The base class is constructed before the members, so getParameterState() already exists when
    // presets is built from it. textAtConstruction keeps the translation in force at that moment;
    // a later language change does not alter it.
    explicit TestProduct (juce::File presetFolder = {}, juce::String productId = "brasko")
        : ProductProcessor ({ "Test Product", "Instrument", 0x4E51FFFF, true, false, 1, false }, std::move (productId),
                            layout()),
          presets (getParameterState(), presetFolder), textAtConstruction (juce::translate ("Previous preset"))
    {
    }

    // Static because the constructor calls it to build an argument for the base class, when no
    // member may be used yet.
    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout parameters;
        parameters.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "gain", 1 }, "Gain", juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
        parameters.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "drive", 1 }, "Drive", juce::NormalisableRange<float> (0.0f, 10.0f), 2.0f));
        parameters.add (
            std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "voices", 1 }, "Voices", 1, 32, 8));
        return parameters;
    }

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { buffer.clear(); }
    juce::StringArray getCredits() const override { return credits; }

    /** Sets a parameter to a plain value, as the host would. */
    void set (const juce::String& id, float plainValue)
    {
        auto* parameter = getParameterState().getParameter (id);
        // The host side takes normalised values, so a plain 5.0 for "drive", with its range of 0
        // to 10, is sent as 0.5.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    float get (const juce::String& id) const { return parameter (id)->load(); }

    juce::StringArray credits;
    plugins::presets::PresetManager presets;
    juce::String textAtConstruction; // translated while the constructor ran
};
} // namespace nq::test
