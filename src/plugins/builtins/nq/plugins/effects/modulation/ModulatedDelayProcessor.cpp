/*
 * Runs the audio for the modulated delay effects: each block reads the controls into settings and
 * processes a stereo pair in place. A subclass differs only in what it passes to the constructor
 * and in its panel.
 */
#include "nq/plugins/effects/modulation/ModulatedDelayProcessor.h"

namespace nq::plugins
{

// The base is built first, so the parameters exist by the time controls receives the plug-in.
ModulatedDelayProcessor::ModulatedDelayProcessor (Info info, juce::AudioProcessorValueTreeState::ParameterLayout layout,
                                                  float phase, int voiceCount)
    : InternalPlugin (std::move (info), std::move (layout)), controls (*this), phaseAtFullWidth (phase),
      voices (voiceCount)
{
}

void ModulatedDelayProcessor::prepareToPlay (double sampleRate, int)
{
    // Every render starts at the set delay rather than gliding from the last one.
    chorus.setSettings (controls.chorusSettings (phaseAtFullWidth, voices));
    chorus.prepare (sampleRate);
    prepared = true;
}

void ModulatedDelayProcessor::releaseResources() { chorus.reset(); }

void ModulatedDelayProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // No pair means the block is left as it came.
    const auto pair = SweepControls::stereoPair (buffer, prepared);
    if (!pair.has_value())
        return;

    chorus.setSettings (controls.chorusSettings (phaseAtFullWidth, voices));
    chorus.process (pair->first, pair->second);
}

} // namespace nq::plugins
