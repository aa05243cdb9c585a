/*
 * Gives tests two small processors on top of InternalPlugin whose audio callbacks do nothing, so
 * what can be observed is the handling of identity, parameters, programs and state. TestPlugin
 * hands an Info and a parameter layout to the base constructor, records what stateRestored
 * delivers, and lets a test read and write parameters in plain units. IdentityOnlyPlugin passes an
 * empty layout instead.
 */
#pragma once

#include "nq/plugins/InternalPlugin.h"

namespace nq::test
{

/** A small processor of the base: a float, a bool, a choice and the side-chain switch. */
class TestPlugin : public nq::plugins::InternalPlugin
{
public:
    static Info testInfo()
    {
        Info info;
        // testPresetsFor compares against this exact text, so another name here would lose the
        // Bright, Quiet and Engaged presets.
        info.name = "Test Plugin";
        info.category = "Utility";
        info.uniqueId = 0x4E51FFFF;
        info.hasSidechain = true;
        info.outputBusCount = 1;
        return info;
    }

    // Static because it runs while the base is still being constructed. The ids are the ones the
    // test presets address, except "missing" in Quiet, which has no parameter here.
    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout params;
        params.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "gain", 1 }, "Gain", juce::NormalisableRange<float> (-24.0f, 24.0f), 0.0f,
            juce::AudioParameterFloatAttributes().withLabel ("dB")));
        params.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "enabled", 1 }, "Enabled", false));
        params.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "mode", 1 }, "Mode",
                                                                  juce::StringArray { "Soft", "Hard", "Fold" }, 0));
        params.add (
            std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "sidechain", 1 }, "Sidechain", false));
        return params;
    }

    explicit TestPlugin (Info info = testInfo(), Programs programs = Programs::factoryPresets)
        : InternalPlugin (std::move (info), layout(), programs)
    {
    }

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}

    void stateRestored (const juce::StringArray& ids) override
    {
        ++restoreCount;
        restoredIds = ids;
    }

    float plain (const juce::String& id)
    {
        return getParameterState().getParameter (id)->convertFrom0to1 (
            getParameterState().getParameter (id)->getValue());
    }
    // The host side works in 0 to 1, so the value is converted first: a gain of 6 dB in -24 to 24
    // becomes 30 / 48 = 0.625. The id must exist, because the pointer is used unchecked.
    void setPlain (const juce::String& id, float value)
    {
        auto* p = getParameterState().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    int restoreCount = 0;
    juce::StringArray restoredIds;
};

/** A processor of the base with its identity alone: no parameters, and blocks left as they come. */
class IdentityOnlyPlugin : public nq::plugins::InternalPlugin
{
public:
    explicit IdentityOnlyPlugin (Info info) : InternalPlugin (std::move (info), {}) {}

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
};

} // namespace nq::test
