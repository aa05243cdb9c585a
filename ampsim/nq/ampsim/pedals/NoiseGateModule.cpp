#include "nq/ampsim/pedals/NoiseGateModule.h"

#include "nq/ampsim/pedals/SimplePanel.h"

#include <span>

namespace nq::ampsim
{
NoiseGateModule::NoiseGateModule (int index)
    : info (ModuleInfo::forCopy ("gate", index, "Gate", "Noise gate: silences the signal below the threshold",
                                 ModuleInfo::Type::effect, false))
{
}

void NoiseGateModule::addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    layout.add (floatParameter (info.id, "threshold", juce::translate ("Threshold"), { -90.0f, 0.0f, 0.5f }, -60.0f, "dB"));
    layout.add (floatParameter (info.id, "release", juce::translate ("Release"), { 5.0f, 500.0f, 1.0f, 0.5f }, 100.0f, "ms"));
}

void NoiseGateModule::attach (juce::AudioProcessorValueTreeState& state)
{
    thresholdValue = state.getRawParameterValue (parameterId (info.id, "threshold"));
    releaseValue = state.getRawParameterValue (parameterId (info.id, "release"));
}

void NoiseGateModule::prepare (double sampleRate, int)
{
    gate.prepare (sampleRate);
}

void NoiseGateModule::reset()
{
    gate.reset();
}

void NoiseGateModule::process (juce::dsp::AudioBlock<float> block) noexcept
{
    if (block.getNumChannels() == 0)
        return;
    gate.setThresholdDb (thresholdValue != nullptr ? thresholdValue->load (std::memory_order_relaxed) : -60.0f);
    gate.setReleaseMs (releaseValue != nullptr ? releaseValue->load (std::memory_order_relaxed) : 100.0f);
    const std::span<float> audio (block.getChannelPointer (0), block.getNumSamples());
    gate.process (audio, audio);
}

plugins::ui::PanelDescription NoiseGateModule::describe()
{
    return simplePanel (info, { "threshold", "release" });
}
} // namespace nq::ampsim
