#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>

namespace nq::audioread
{
/** The loudest sample a file may deliver (+96 dBFS): float files go above full scale, and test
    signals count samples, but values near the float limit turn to infinity in the mix. */
constexpr float maxSampleMagnitude = 65536.0f;

/** Wraps a file's reader: its length cut to what the file can hold, and every float sample
    finite and within maxSampleMagnitude (NaN and infinities read as 0). One thread at a time. */
class BoundedSampleReader final : public juce::AudioFormatReader
{
public:
    /** cutShort: the file ends before the audio its header promises (see isCutShort). */
    BoundedSampleReader (std::unique_ptr<juce::AudioFormatReader> source, juce::int64 maxFrames, bool cutShort = false);

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    /** True when the file ends before the audio its header promises: the length is what is there. */
    bool isCutShort() const noexcept { return cutShort; }

    /** Samples read so far that were NaN or infinite; any thread. */
    juce::int64 getNonFiniteSamplesRead() const noexcept { return nonFinite.load(); }

private:
    std::unique_ptr<juce::AudioFormatReader> source;
    std::atomic<juce::int64> nonFinite { 0 };
    bool cutShort = false;
};
} // namespace nq::audioread
