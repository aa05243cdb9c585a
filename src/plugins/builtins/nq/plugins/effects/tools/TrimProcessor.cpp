/*
 * Multiplies the first two channels by one smoothed gain that also carries the polarity sign. The
 * trim is read at each block start and becomes the target of a linear ramp, which then advances
 * once per sample. prepareToPlay sets the ramp length and jumps to the current trim, so playback
 * does not begin with a fade.
 */
#include "nq/plugins/effects/tools/TrimProcessor.h"

#include "nq/plugins/effects/ParameterBuilders.h"

#include "nq/dsp/core/Decibels.h"

#include <cmath>
#include <limits>

namespace nq::plugins
{

namespace
{
/** Whether a new target is close enough to the present one to leave a running ramp alone. */
bool nearlyEqual (float a, float b) noexcept
{
    // The relative test below has no meaning for infinities or NaN. Equal infinities match here,
    // while NaN matches nothing.
    if (!std::isfinite (a) || !std::isfinite (b))
        return a == b;

    // The tolerance grows with the values: about 1.2e-7 near a gain of 1, half that near 0.5. The
    // fixed minimum covers two values at or next to zero.
    const auto difference = std::abs (a - b);
    return difference <= std::numeric_limits<float>::min() ||
           difference <= std::max (std::abs (a), std::abs (b)) * std::numeric_limits<float>::epsilon();
}
}

InternalPlugin::Info TrimProcessor::info() { return { "NQ Trim", "Kanal", 0x4E5100F0, false, false, 1, false }; }

juce::AudioProcessorValueTreeState::ParameterLayout TrimProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (floatParameter ("trim", juce::translate ("Trim"), -24.0f, 24.0f, 0.1f, 1.0f, 0.0f, "dB"),
                switchParameter ("phase", juce::translate ("Phase"), false));
    return layout;
}

TrimProcessor::TrimProcessor()
    : InternalPlugin (info(), createLayout()), trimDb (parameter ("trim")), phase (parameter ("phase"))
{
    gain.setCurrentAndTargetValue (1.0f);
}

float TrimProcessor::gainFromParameter() const noexcept { return dsp::decibelsToGain (trimDb->load()); }

void TrimProcessor::prepareToPlay (double sampleRate, int)
{
    // 20 ms in whole samples, such as 960 at 48 kHz. An unusable rate gives 0 steps, so gain
    // changes then apply at once.
    const auto steps =
        sampleRate > 0.0 && std::isfinite (sampleRate) ? static_cast<int> (std::floor (sampleRate * 0.02)) : 0;
    gain.reset (steps);
    gain.setCurrentAndTargetValue (gainFromParameter());
}

void TrimProcessor::releaseResources() {}

void TrimProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // The sign stays outside the ramp: a polarity change takes full effect at the first sample of
    // a block.
    const auto sign = phase->load() > 0.5f ? -1.0f : 1.0f;
    const auto target = gainFromParameter();

    // The framework compares targets exactly; a target within float tolerance must not restart a running ramp.
    if (!nearlyEqual (target, gain.getTargetValue()))
        gain.setTargetValue (target);

    const auto channels = buffer.getNumChannels();
    auto* left = channels > 0 ? buffer.getWritePointer (0) : nullptr;
    auto* right = channels > 1 ? buffer.getWritePointer (1) : nullptr;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // Taken once per sample for both channels, so they share one ramp and its length does not
        // depend on the channel count.
        const auto g = gain.getNextValue() * sign;
        if (left != nullptr)
            left[i] *= g;
        if (right != nullptr)
            right[i] *= g;
    }
}

} // namespace nq::plugins
