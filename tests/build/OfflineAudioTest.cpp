/*
 * Checks the offline measuring helpers against signals whose answers are known beforehand: a
 * ring-buffer delay for impulseLatency, and a sine for peak and rms.
 */
#include "nq/test/OfflineAudio.h"
#include "nq/test/BareProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Delays its input by a fixed number of samples, across block boundaries.
class FixedDelay : public nq::test::BareProcessor<>
{
public:
    // The line's length is the delay, so samples must be at least 1; the position wraps by a
    // remainder of that length.
    explicit FixedDelay (int samples)
        : BareProcessor (BusesProperties()
                             .withInput ("In", juce::AudioChannelSet::mono(), true)
                             .withOutput ("Out", juce::AudioChannelSet::mono(), true)),
          line ((size_t)samples, 0.0f)
    {
    }
    const juce::String getName() const override { return "FixedDelay"; }
    void prepareToPlay (double, int) override { std::fill (line.begin(), line.end(), 0.0f); }
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float in = buffer.getSample (0, i);
            // The slot still holds the input from line.size() samples ago; it must be read before
            // the current input replaces it.
            buffer.setSample (0, i, line[position]);
            line[position] = in;
            position = (position + 1) % line.size();
        }
    }

private:
    std::vector<float> line;
    size_t position = 0;
};

TEST (OfflineAudio, ImpulseLatencyFindsADelayAcrossBlocks)
{
    // With blocks of 64, a delay of 100 comes out in the second block, at its sample 36.
    for (int delay : { 1, 63, 64, 100 })
    {
        FixedDelay processor (delay);
        EXPECT_EQ (nq::test::impulseLatency (processor, { 48000.0, 64, 4 }), delay) << delay;
    }
}

TEST (OfflineAudio, SilenceHasNoLatency)
{
    // Four blocks of 64 give 256 samples, so the impulse never comes out.
    FixedDelay processor (300); // longer than the render
    EXPECT_EQ (nq::test::impulseLatency (processor, { 48000.0, 64, 4 }), std::nullopt);
}

TEST (OfflineAudio, PeakAndRmsOfAFullScaleSine)
{
    // Ten whole periods of 480 samples, so the RMS is not skewed by a partial one.
    std::vector<float> sine (4800);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = (float)std::sin (2.0 * juce::MathConstants<double>::pi * 100.0 * (double)i / 48000.0);
    EXPECT_NEAR (nq::test::peak (sine), 1.0f, 1.0e-4f);
    EXPECT_NEAR (nq::test::rms (sine), 1.0f / std::sqrt (2.0f), 1.0e-4f);
    EXPECT_EQ (nq::test::rms (std::span<const float> {}), 0.0f);
}
} // namespace
