#pragma once

#include "nq/ampsim/amp/AmpModule.h"
#include "nq/test/BareProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace nq::ampsim::test
{
/** A bare processor that owns the two amps and their parameter tree, as the rig does. */
class AmpTestHost final : public nq::test::BareProcessor<>
{
public:
    AmpTestHost() : BareProcessor (BusesProperties())
    {
        amps.push_back (std::make_unique<AmpModule> (0));
        amps.push_back (std::make_unique<AmpModule> (1));
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        for (auto& amp : amps)
            amp->addParameters (layout);
        state = std::make_unique<juce::AudioProcessorValueTreeState> (*this, nullptr, "amps", std::move (layout));
        for (auto& amp : amps)
            amp->attach (*state);
    }

    AmpModule& amp (int index = 0) { return *amps[(size_t)index]; }

    /** Sets a parameter by its plain value, as the host would. */
    void set (const juce::String& id, float value)
    {
        auto* parameter = state->getParameter (id);
        jassert (parameter != nullptr);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    /** The tree's raw value, written directly to reach values the parameter itself would round. */
    std::atomic<float>& raw (const juce::String& id) { return *state->getRawParameterValue (id); }

    juce::RangedAudioParameter* parameter (const juce::String& id) { return state->getParameter (id); }

    juce::AudioProcessorValueTreeState& tree() { return *state; }

    const juce::String getName() const override { return "amps"; }

private:
    std::vector<std::unique_ptr<AmpModule>> amps;
    std::unique_ptr<juce::AudioProcessorValueTreeState> state;
};

/** Runs one block of a mono buffer through a module's process. */
inline void processBlock (Module& module, std::vector<float>& samples)
{
    float* channels[] = { samples.data() };
    module.process (juce::dsp::AudioBlock<float> (channels, 1, samples.size()));
}

/** The index of the model with that id in the amp's list, or -1. */
inline int modelIndexOf (const AmpModule& amp, const juce::String& id)
{
    const auto& models = amp.getModels();
    for (size_t i = 0; i < models.size(); ++i)
        if (models[i].id == id)
            return (int)i;
    return -1;
}
} // namespace nq::ampsim::test
