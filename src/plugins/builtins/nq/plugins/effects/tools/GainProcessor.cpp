/*
 * Multiplies all channels by one gain that glides linearly to each new parameter value. Every
 * block sets the target from the parameter, then takes one gain step per sample. The ramp state
 * carries over between blocks, so a glide may span several of them, and preparation supplies the
 * rate that turns its duration into samples.
 */
#include "nq/plugins/effects/tools/GainProcessor.h"

#include "nq/plugins/effects/ParameterBuilders.h"

#include "nq/dsp/core/Decibels.h"

namespace nq::plugins
{

InternalPlugin::Info GainProcessor::info() { return { "NQ Gain", "Utility", 0x4E510001, false, false, 1, false }; }

juce::AudioProcessorValueTreeState::ParameterLayout GainProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (floatParameter ("gain", juce::translate ("Gain"), -24.0f, 24.0f, 0.1f, 1.0f, 0.0f, "dB"));
    return layout;
}

GainProcessor::GainProcessor() : InternalPlugin (info(), createLayout()), gainDb (parameter ("gain")) {}

float GainProcessor::gainFromParameter() const noexcept { return dsp::decibelsToGain (gainDb->load()); }

// Without a valid rate everything stays as it is. Otherwise 20 ms at 48000 Hz gives 960 samples,
// and a ramp under way ends at its target, as its step belonged to the old length.
void GainProcessor::applyRampLength() noexcept
{
    if (!(sampleRate > 0.0))
        return;

    rampLength = static_cast<int> (std::floor (rampSeconds * sampleRate));
    currentGain = targetGain;
    remainingSteps = 0;
}

// An unchanged target returns early, so calling this every block does not restart the ramp. A new
// target in mid-ramp starts a full ramp from the gain reached so far.
void GainProcessor::setTarget (float newTarget) noexcept
{
    if (newTarget == targetGain)
        return;

    targetGain = newTarget;

    if (rampLength <= 0)
    {
        currentGain = targetGain;
        remainingSteps = 0;
        return;
    }

    remainingSteps = rampLength;
    // From 1.0 to 0.5 over 960 samples, each step is about -0.00052.
    stepPerSample = (targetGain - currentGain) / static_cast<float> (rampLength);
}

float GainProcessor::nextGain() noexcept
{
    if (remainingSteps <= 0)
        return targetGain;

    // The last step lands exactly on the target, whatever rounding the steps gathered.
    if (--remainingSteps == 0)
        currentGain = targetGain;
    else
        currentGain += stepPerSample;

    return currentGain;
}

void GainProcessor::prepareToPlay (double newSampleRate, int)
{
    sampleRate = std::isfinite (newSampleRate) ? newSampleRate : 0.0;
    applyRampLength();

    // True only at the first preparation, as the duration starts at 0.
    if (rampSeconds != 0.02)
    {
        rampSeconds = 0.02;
        applyRampLength();
    }

    setTarget (gainFromParameter());
}

void GainProcessor::releaseResources() { applyRampLength(); }

void GainProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Until prepared the ramp would start from silence at no known rate; the block passes as it came.
    if (!(sampleRate > 0.0))
        return;

    setTarget (gainFromParameter());

    const auto channels = buffer.getNumChannels();
    auto* const* data = buffer.getArrayOfWritePointers();

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // One step per sample frame, shared by all channels, so their balance holds during a ramp.
        const auto g = nextGain();
        for (int c = 0; c < channels; ++c)
            data[c][i] *= g;
    }
}

ui::PanelDescription GainProcessor::describePanel()
{
    ui::Section level;
    level.title = juce::translate ("Level");
    level.controls.push_back (ui::knob ("gain"));

    ui::PanelDescription description;
    description.title = info().name;
    description.sections.push_back (std::move (level));
    return description;
}

} // namespace nq::plugins
