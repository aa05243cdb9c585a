#pragma once

#include "nq/ampsim/Module.h"
#include "nq/ampsim/amp/AmpModule.h"
#include "nq/test/BareProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace nq::ampsim::test
{
/** A bare processor that owns some modules and their one parameter tree, as the rig does, plus
    the first amp's quality switch that the cabinets follow. */
class ModuleTestHost final : public nq::test::BareProcessor<>
{
public:
    explicit ModuleTestHost (std::vector<std::unique_ptr<Module>> owned)
        : BareProcessor (BusesProperties()), modules (std::move (owned))
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterChoice> (
            juce::ParameterID { AmpModule::qualityParameterId(), 1 }, "Quality",
            juce::StringArray { "Eco", "Standard", "High" }, 1));
        for (auto& module : modules)
            module->addParameters (layout);
        state = std::make_unique<juce::AudioProcessorValueTreeState> (*this, nullptr, "rig", std::move (layout));
        for (auto& module : modules)
            module->attach (*state);
    }

    template <typename T>
    T& module (size_t index = 0)
    {
        return dynamic_cast<T&> (*modules[index]);
    }

    /** The tree's raw value, as the audio thread reads it. */
    std::atomic<float>& raw (const juce::String& id)
    {
        auto* value = state->getRawParameterValue (id);
        jassert (value != nullptr);
        return *value;
    }

    juce::RangedAudioParameter* parameter (const juce::String& id) { return state->getParameter (id); }
    juce::AudioProcessorValueTreeState& tree() { return *state; }

    const juce::String getName() const override { return "rig"; }

private:
    std::vector<std::unique_ptr<Module>> modules;
    std::unique_ptr<juce::AudioProcessorValueTreeState> state;
};

template <typename... Modules>
std::vector<std::unique_ptr<Module>> makeModules (std::unique_ptr<Modules>... modules)
{
    std::vector<std::unique_ptr<Module>> list;
    (list.push_back (std::move (modules)), ...);
    return list;
}

/** Runs a block of one or two channels through process in place. */
inline void run (Module& module, std::vector<float>& left, std::vector<float>* right = nullptr)
{
    float* channels[] = { left.data(), right != nullptr ? right->data() : nullptr };
    module.process (juce::dsp::AudioBlock<float> (channels, right != nullptr ? 2u : 1u, left.size()));
}
} // namespace nq::ampsim::test
