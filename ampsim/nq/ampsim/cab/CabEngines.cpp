// The cabinet's convolution engines: responses made ready for the prepared rate, built into pairs and
// handed over.
#include "nq/ampsim/cab/CabModule.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace nq::ampsim
{
namespace
{
/** A user file without its silent ends (below -80 dB); all silent leaves one zero sample. */
juce::AudioBuffer<float> trimmed (const juce::AudioBuffer<float>& in)
{
    const float threshold = juce::Decibels::decibelsToGain (-80.0f);
    const int n = in.getNumSamples();
    const float* x = in.getReadPointer (0);
    int first = 0, end = n;
    while (first < n && std::abs (x[first]) < threshold)
        ++first;
    if (first == n)
    {
        juce::AudioBuffer<float> silent (1, 1);
        silent.clear();
        return silent;
    }
    while (end > first && std::abs (x[end - 1]) < threshold)
        --end;
    juce::AudioBuffer<float> out (1, end - first);
    out.copyFrom (0, 0, in, 0, first, end - first);
    return out;
}

juce::AudioBuffer<float> resampled (const juce::AudioBuffer<float>& in, double from, double to)
{
    const double ratio = from / to;
    juce::AudioBuffer<float> source (in);
    juce::MemoryAudioSource memory (source, false);
    juce::ResamplingAudioSource resampler (&memory, false, 1);
    const int length = juce::roundToInt (std::max (1.0, in.getNumSamples() / ratio));
    resampler.setResamplingRatio (ratio);
    resampler.prepareToPlay (length, from);
    juce::AudioBuffer<float> out (1, length);
    resampler.getNextAudioBlock ({ &out, 0, length });
    return out;
}

/** The response as it plays at the given rate: a user file trimmed and brought to a fixed energy, a
    rendered one kept at its level; either resampled where its rate differs. */
std::vector<float> playable (const juce::AudioBuffer<float>& samples, double responseRate, bool userFile, double rate)
{
    juce::AudioBuffer<float> buffer (1, std::max (1, samples.getNumSamples()));
    if (samples.getNumSamples() > 0 && samples.getNumChannels() > 0)
        buffer.copyFrom (0, 0, samples, 0, 0, samples.getNumSamples());
    else
        buffer.setSample (0, 0, 1.0f); // nothing to convolve with: the input plays through
    if (userFile)
        buffer = trimmed (buffer);
    if (responseRate > 0.0 && responseRate != rate)
        buffer = resampled (buffer, responseRate, rate);
    if (userFile)
    {
        double energy = 0.0;
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            energy += (double)buffer.getSample (0, i) * buffer.getSample (0, i);
        if (energy >= 1e-8)
            buffer.applyGain ((float)(0.125 / std::sqrt (energy)));
    }
    else if (responseRate > 0.0)
        buffer.applyGain ((float)(responseRate / rate));
    const float* x = buffer.getReadPointer (0);
    return { x, x + buffer.getNumSamples() };
}
} // namespace

std::unique_ptr<dsp::convolution::BuiltConvolution> CabModule::buildPair (std::size_t first) const
{
    const auto& a = sources[first];
    const auto& b = sources[first + 1];
    if (a.samples.getNumSamples() == 0 && b.samples.getNumSamples() == 0)
        return nullptr;
    const auto left = playable (a.samples, a.rate, a.userFile, sampleRate);
    const auto right = playable (b.samples, b.rate, b.userFile, sampleRate);
    // A long response (the room, the close ones at the highest quality) runs its tail in larger
    // partitions behind a head of small ones.
    const int head = std::max (left.size(), right.size()) > 4096 ? 1024 : 0;
    return std::make_unique<dsp::convolution::BuiltConvolution> (left, right, blockSize, head);
}

void CabModule::offerPair (dsp::convolution::SwitchingConvolution& engine, std::size_t first)
{
    auto built = buildPair (first);
    if (built == nullptr)
        return;
    auto retired = engine.collect(); // faded-out pairs go first
    auto overtaken = engine.offer (std::move (built)); // freed here: one the audio thread never took
}

void CabModule::collectRetired()
{
    for (auto* engine : { &closeEngine, &roomEngine })
        auto retired = engine->collect();
}

void CabModule::prepareEnginesExcludingAudio()
{
    holdAudio.store (true);
    while (audioInside.load())
        std::this_thread::yield();
    std::vector<std::unique_ptr<dsp::convolution::BuiltConvolution>> released;
    for (auto* engine : { &closeEngine, &roomEngine })
    {
        for (auto& held : engine->release())
            released.push_back (std::move (held));
        engine->prepare (sampleRate, blockSize);
    }
    offerPair (closeEngine, 0);
    offerPair (roomEngine, 2);
    holdAudio.store (false);
}
} // namespace nq::ampsim
