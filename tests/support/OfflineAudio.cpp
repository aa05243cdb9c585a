/*
 * Runs an audio processor without a device and measures what comes out. renderBlocks prepares the
 * processor, feeds it input and MIDI block by block, joins the output and releases the processor
 * again. The peak and rms functions reduce a buffer to one number, and impulseLatency renders an
 * impulse to find where the processor's response is strongest.
 */
#include "nq/test/OfflineAudio.h"

#include <cmath>

namespace nq::test
{
juce::AudioBuffer<float> renderBlocks (juce::AudioProcessor& processor, const RenderSettings& settings,
                                       const juce::AudioBuffer<float>* input, const std::vector<TimedMidi>& midi)
{
    const int inputs = processor.getTotalNumInputChannels();
    const int outputs = processor.getTotalNumOutputChannels();
    const int length = settings.blockSize * settings.numBlocks;

    processor.setRateAndBufferSizeDetails (settings.sampleRate, settings.blockSize);
    processor.prepareToPlay (settings.sampleRate, settings.blockSize);

    juce::AudioBuffer<float> result (outputs, length);
    // The processor works in place, so one buffer needs room for whichever side has more channels.
    juce::AudioBuffer<float> block (std::max (inputs, outputs), settings.blockSize);
    juce::MidiBuffer events;

    for (int start = 0; start < length; start += settings.blockSize)
    {
        block.clear();
        if (input != nullptr)
            for (int ch = 0; ch < std::min (inputs, input->getNumChannels()); ++ch)
            {
                // Input shorter than the render is followed by silence: 100 samples in blocks of
                // 64 give 64, then 36, then 0.
                const int available = std::clamp (input->getNumSamples() - start, 0, settings.blockSize);
                if (available > 0)
                    block.copyFrom (ch, 0, *input, ch, start, available);
            }

        events.clear();
        for (const auto& timed : midi)
            if (timed.samplePosition >= start && timed.samplePosition < start + settings.blockSize)
                events.addEvent (timed.message, timed.samplePosition - start);

        processor.processBlock (block, events);

        for (int ch = 0; ch < outputs; ++ch)
            result.copyFrom (ch, start, block, ch, 0, settings.blockSize);
    }

    processor.releaseResources();
    return result;
}

float peak (std::span<const float> samples)
{
    float largest = 0.0f;
    for (float s : samples)
        largest = std::max (largest, std::abs (s));
    return largest;
}

float peak (const juce::AudioBuffer<float>& buffer, int channel)
{
    float largest = 0.0f;
    // A negative channel takes them all; one that the buffer lacks gives 0.
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        if (channel < 0 || ch == channel)
            largest = std::max (largest, peak ({ buffer.getReadPointer (ch), (size_t)buffer.getNumSamples() }));
    return largest;
}

float rms (std::span<const float> samples)
{
    if (samples.empty())
        return 0.0f;
    // Summed as double, since small squares would get lost in a large float sum.
    double sum = 0.0;
    for (float s : samples)
        sum += (double)s * s;
    return (float)std::sqrt (sum / (double)samples.size());
}

// Pools the samples of all chosen channels under one root, which is not the mean of each channel's
// level: one channel at 1 and one at 0 give about 0.707.
float rms (const juce::AudioBuffer<float>& buffer, int channel)
{
    double sum = 0.0;
    size_t count = 0;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        if (channel < 0 || ch == channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const double s = buffer.getSample (ch, i);
                sum += s * s;
                ++count;
            }
    return count == 0 ? 0.0f : (float)std::sqrt (sum / (double)count);
}

juce::AudioBuffer<float> impulse (int channels, int length)
{
    juce::AudioBuffer<float> buffer (channels, length);
    buffer.clear();
    // Needs a length of at least one sample.
    for (int ch = 0; ch < channels; ++ch)
        buffer.setSample (ch, 0, 1.0f);
    return buffer;
}

std::optional<int> impulseLatency (juce::AudioProcessor& processor, const RenderSettings& settings, float floor)
{
    // The input is one block long, so numBlocks must cover the longest latency expected.
    const auto input = impulse (std::max (1, processor.getTotalNumInputChannels()), settings.blockSize);
    const auto output = renderBlocks (processor, settings, &input);
    if (output.getNumChannels() == 0)
        return std::nullopt;

    int where = -1;
    float largest = floor;
    // Looks at the first channel only. A sample must be strictly larger to win, so of two equal
    // peaks the earlier counts; with none above the floor there is no result.
    for (int i = 0; i < output.getNumSamples(); ++i)
        if (std::abs (output.getSample (0, i)) > largest)
        {
            largest = std::abs (output.getSample (0, i));
            where = i;
        }
    return where < 0 ? std::nullopt : std::optional<int> (where);
}
} // namespace nq::test
