#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <span>
#include <vector>

namespace nq::test
{
/** How to drive a processor offline. */
struct RenderSettings
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    int numBlocks = 16;
};

/** A MIDI message to deliver at an absolute sample position of the render. */
struct TimedMidi
{
    int samplePosition = 0;
    juce::MidiMessage message;
};

/** Prepares the processor and runs it block by block. `input` (any length,
    missing samples are silence) feeds the input channels; the result holds
    every output channel for numBlocks * blockSize samples. */
juce::AudioBuffer<float> renderBlocks (juce::AudioProcessor& processor, const RenderSettings& settings,
                                       const juce::AudioBuffer<float>* input = nullptr,
                                       const std::vector<TimedMidi>& midi = {});

/** Largest absolute sample value, of one channel or (channel < 0) of all. */
float peak (const juce::AudioBuffer<float>& buffer, int channel = -1);
float peak (std::span<const float> samples);

/** Root mean square, of one channel or (channel < 0) of all together. */
float rms (const juce::AudioBuffer<float>& buffer, int channel = -1);
float rms (std::span<const float> samples);

/** A buffer of `length` samples on `channels` channels, 1.0 at sample 0. */
juce::AudioBuffer<float> impulse (int channels, int length);

/** Where the processor puts a unit impulse fed at sample 0: the index of the
    largest absolute output sample on channel 0, or nothing when the output
    stays below `floor`. */
std::optional<int> impulseLatency (juce::AudioProcessor& processor, const RenderSettings& settings,
                                   float floor = 1.0e-6f);
} // namespace nq::test
