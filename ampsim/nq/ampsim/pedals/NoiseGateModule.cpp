/*
 * Runs a mono noise gate on the first channel of the rig's audio and exposes its two controls. The
 * parameter table is built from the module's id, added to the layout, then attached to the state.
 * Each block reads the current values from that table, hands them to the gate and filters the
 * samples in place.
 */
#include "nq/ampsim/pedals/NoiseGateModule.h"

#include "nq/ampsim/pedals/SimplePanel.h"

#include <span>

namespace nq::ampsim
{
namespace
{
// The order must match the Parameter enum, because process reads the table by position, not by
// name.
std::vector<plugins::ParameterSpec> gateParameters()
{
    using P = plugins::ParameterSpec;
    return { P::number ("threshold", juce::translate ("Threshold"), { -90.0f, 0.0f, 0.5f }, -60.0f, "dB"),
             P::number ("release", juce::translate ("Release"), { 5.0f, 500.0f, 1.0f, 0.5f }, 100.0f, "ms") };
}
} // namespace

NoiseGateModule::NoiseGateModule (int index)
    : info (ModuleInfo::forCopy ("gate", index, "Gate", "Noise gate: silences the signal below the threshold",
                                 ModuleInfo::Type::effect, false)),
      parameters (info.id, gateParameters())
{
}

void NoiseGateModule::addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    parameters.addTo (layout);
}
void NoiseGateModule::attach (juce::AudioProcessorValueTreeState& state) { parameters.attach (state); }

void NoiseGateModule::prepare (double sampleRate, int) { gate.prepare (sampleRate); }

void NoiseGateModule::reset() { gate.reset(); }

void NoiseGateModule::process (juce::dsp::AudioBlock<float> block) noexcept
{
    if (block.getNumChannels() == 0)
        return;
    gate.setThresholdDb (parameters.get (threshold));
    gate.setReleaseMs (parameters.get (release));
    // Input and output are the same span, so the gate overwrites channel 0; other channels pass
    // unchanged.
    const std::span<float> audio (block.getChannelPointer (0), block.getNumSamples());
    gate.process (audio, audio);
}

plugins::ui::PanelDescription NoiseGateModule::describe() { return simplePanel (info, { "threshold", "release" }); }
} // namespace nq::ampsim
