#pragma once

#include "nq/plugins/InternalPlugin.h"
#include "nq/plugins/effects/modulation/SweepControls.h"

#include "nq/dsp/modulation/Chorus.h"

namespace nq::plugins
{

/** The chorus and the flanger: copies delayed by the modulated-delay engine, read from the sweep controls once
    per block. An effect gives its parameters, its panel, the right channel's phase offset in cycles at full
    width and its number of voices. */
class ModulatedDelayProcessor : public InternalPlugin
{
public:
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

protected:
    ModulatedDelayProcessor (Info info, juce::AudioProcessorValueTreeState::ParameterLayout layout,
                             float phaseAtFullWidth, int voices);

    SweepControls controls;

private:
    const float phaseAtFullWidth;
    const int voices;
    dsp::modulation::Chorus chorus;

    bool prepared = false; // the delay lines exist only after prepareToPlay
};

} // namespace nq::plugins
