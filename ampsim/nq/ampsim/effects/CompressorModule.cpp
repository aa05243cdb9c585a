#include "nq/ampsim/effects/CompressorModule.h"

#include <algorithm>
#include <cmath>

namespace nq::ampsim
{
CompressorModule::CompressorModule (int index)
    : moduleId (index <= 0 ? juce::String ("compressor") : "compressor" + juce::String (index + 1)),
      info (ModuleInfo::forCopy ("compressor", index, "Compressor", "Compressor pedal: sustain, attack, level, blend",
                                 ModuleInfo::Type::effect, false))
{
}

void CompressorModule::addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    layout.add (floatParameter (moduleId, "sustain", juce::translate ("Sustain"), { 0.0f, 10.0f, 0.1f }, 5.0f, {}));
    layout.add (floatParameter (moduleId, "attack", juce::translate ("Attack"), { 1.0f, 100.0f, 1.0f, 0.5f }, 10.0f, "ms"));
    layout.add (floatParameter (moduleId, "level", juce::translate ("Level"), { 0.0f, 10.0f, 0.1f }, 5.0f, {}));
    layout.add (floatParameter (moduleId, "blend", juce::translate ("Blend"), { 0.0f, 100.0f, 1.0f }, 100.0f, "%"));
}

void CompressorModule::attach (juce::AudioProcessorValueTreeState& state)
{
    sustainValue = state.getRawParameterValue (parameterId (moduleId, "sustain"));
    attackValue = state.getRawParameterValue (parameterId (moduleId, "attack"));
    levelValue = state.getRawParameterValue (parameterId (moduleId, "level"));
    blendValue = state.getRawParameterValue (parameterId (moduleId, "blend"));
}

void CompressorModule::prepare (double sampleRate, int maximumBlockSize)
{
    compressor.prepare (sampleRate);
    compressor.setRatio (4.0f);
    compressor.setKneeDb (6.0f);
    compressor.setReleaseMs (150.0);
    dry.assign ((size_t)std::max (0, maximumBlockSize), 0.0f);
    side.assign ((size_t)std::max (0, maximumBlockSize), 0.0f);
    compressor.reset();
}

void CompressorModule::reset()
{
    compressor.reset();
}

void CompressorModule::process (juce::dsp::AudioBlock<float> block) noexcept
{
    const size_t n = block.getNumChannels() > 0 ? std::min (block.getNumSamples(), dry.size()) : 0;
    float* x = n > 0 ? block.getChannelPointer (0) : nullptr;
    if (n > 0)
    {
        std::copy (x, x + n, dry.begin());
        std::copy (x, x + n, side.begin());
    }

    const float threshold = sustainValue != nullptr ? sustainValue->load() * 0.1f * -4.0f * 10.0f : -20.0f;
    const float trim = levelValue != nullptr ? (levelValue->load() * 0.1f - 0.5f) * 12.0f : 0.0f;
    compressor.setThresholdDb (threshold);
    compressor.setAttackMs (attackValue != nullptr ? attackValue->load() : 10.0);
    compressor.setMakeupGainDb (0.5f * -threshold + trim);
    compressor.process (std::span<float> (x, n), std::span<float> (side.data(), n));
    gainReductionDb.store (compressor.getCurrentGainReductionDb(), std::memory_order_relaxed);

    const float b = blendValue != nullptr ? blendValue->load() * 0.01f : 1.0f;
    for (size_t i = 0; i < n; ++i)
        x[i] = std::fma (b, x[i], (1.0f - b) * dry[i]);
}

plugins::ui::PanelDescription CompressorModule::describe()
{
    plugins::ui::PanelDescription panel;
    panel.title = info.name;
    plugins::ui::Section section;
    section.title = juce::translate ("Compressor");
    for (const auto* name : { "sustain", "attack", "level", "blend" })
        section.controls.push_back (plugins::ui::knob (parameterId (moduleId, name)));
    section.controls.push_back (plugins::ui::reductionMeter ([this]
                                                             { return getGainReductionDb(); }));
    panel.sections.push_back (std::move (section));
    return panel;
}
} // namespace nq::ampsim
