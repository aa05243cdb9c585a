/*
 * Generates the sine once, into the first channel, scales it and copies it to the others, so the
 * channels stay identical. The switches are atomics read afresh in each block.
 */
#include "nq/engine/TestToneSource.h"

namespace nq::engine
{
void TestToneSource::prepareToPlay (int, double sampleRate)
{
    oscillator.prepare (sampleRate);
    oscillator.reset();
}

void TestToneSource::getNextAudioBlock (const juce::AudioSourceChannelInfo& block)
{
    auto* buffer = block.buffer;
    const int numSamples = block.numSamples;
    if (buffer == nullptr || numSamples <= 0 || buffer->getNumChannels() == 0)
        return;

    if (!enabled.load())
    {
        // The region must be cleared, as the buffer may still hold older samples. The oscillator
        // is not advanced while the tone is off.
        block.clearActiveBufferRegion();
        return;
    }

    oscillator.setFrequency (frequency.load());
    auto* first = buffer->getWritePointer (0, block.startSample);
    oscillator.process ({ first, (size_t)numSamples });
    juce::FloatVectorOperations::multiply (first, amplitude, numSamples);

    for (int channel = 1; channel < buffer->getNumChannels(); ++channel)
        buffer->copyFrom (channel, block.startSample, *buffer, 0, block.startSample, numSamples);
}
} // namespace nq::engine
