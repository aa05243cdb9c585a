/*
 * Filters a wrapped decoder's output: the constructor copies its properties and settles the length
 * once, then readSamples zeroes what lies past that length, forwards the rest and repairs float
 * samples in the caller's buffers.
 */
#include "nq/audioread/BoundedSampleReader.h"

#include <cmath>

namespace nq::audioread
{
BoundedSampleReader::BoundedSampleReader (std::unique_ptr<juce::AudioFormatReader> reader, juce::int64 maxFrames,
                                          bool fileCutShort)
    : juce::AudioFormatReader (nullptr, reader->getFormatName()), source (std::move (reader)), cutShort (fileCutShort)
{
    sampleRate = source->sampleRate;
    bitsPerSample = source->bitsPerSample;
    numChannels = source->numChannels;
    usesFloatingPointData = source->usesFloatingPointData;
    metadataValues = source->metadataValues;
    // The inner max keeps the range valid when maxFrames is negative, giving length 0. A header
    // claiming 5000 samples with maxFrames 1000 yields 1000.
    lengthInSamples = juce::jlimit<juce::int64> (0, std::max<juce::int64> (0, maxFrames), source->lengthInSamples);
    source->lengthInSamples = lengthInSamples; // so it reads no further itself
}

bool BoundedSampleReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                       juce::int64 startSampleInFile, int numSamples)
{
    // numSamples is taken by reference and cut to what remains: 300 samples asked from 900 in a
    // length of 1000 leave 100, and a start at or past the end leaves none to read.
    clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile,
                                       numSamples, lengthInSamples);
    if (numSamples <= 0)
        return true;
    const bool ok =
        source->readSamples (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile, numSamples);
    if (!usesFloatingPointData)
        return ok; // integers are bounded by their width
    juce::int64 replaced = 0;
    for (int ch = 0; ch < numDestChannels; ++ch)
        if (destChannels[ch] != nullptr)
        {
            // The int buffers carry float bits here, so they are reinterpreted, not converted.
            auto* samples = reinterpret_cast<float*> (destChannels[ch]) + startOffsetInDestBuffer;
            for (int i = 0; i < numSamples; ++i)
            {
                const float value = samples[i];
                if (!std::isfinite (value))
                {
                    samples[i] = 0.0f;
                    ++replaced;
                }
                else
                    samples[i] = juce::jlimit (-maxSampleMagnitude, maxSampleMagnitude, value);
            }
        }
    if (replaced > 0)
        nonFinite += replaced;
    return ok;
}
} // namespace nq::audioread
