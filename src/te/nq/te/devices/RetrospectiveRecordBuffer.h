#pragma once

#include "nq/core/RetiringSwap.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>

namespace nq::te
{
/** The last seconds an input heard, kept whether or not anything records.

    The audio thread writes every block into a ring; the message thread sizes the ring
    (allocating there) and hands it over through the core's retiring swap, freeing the old one
    once the audio thread has written into the new one, so a resize while input runs costs the
    audio thread one load. A snapshot copies the newest samples without stopping the writer: the ring
    is one second longer than asked, so what is copied is not overwritten meanwhile. */
class RetrospectiveRecordBuffer
{
public:
    RetrospectiveRecordBuffer() = default;
    ~RetrospectiveRecordBuffer();

    /** Message thread: keeps `seconds` of `numChannels` channels at the rate (0 s: none). */
    void setLength (double seconds, int numChannels, double sampleRate);
    double getLengthSeconds() const noexcept { return lengthSeconds; }

    /** Audio thread: appends a block; `channels` are the device channels to take (missing
        ones read silence); `streamEnd` is the device stream position after the block. */
    void write (const float* const* inputs, int numInputs, const int* channels, int numChannels, int numSamples,
                juce::int64 streamEnd) noexcept;

    struct Snapshot
    {
        juce::AudioBuffer<float> audio;
        double sampleRate = 0.0;
        /** Stream sample (see `DeviceManager::getSamplesStreamed`) just after the last one copied. */
        juce::int64 endStreamSample = 0;
    };
    /** Message thread: the newest samples, at most the length asked for; empty when none. */
    Snapshot snapshot() const;

private:
    struct Ring
    {
        juce::AudioBuffer<float> audio;
        int keep = 0; // samples a snapshot may take
        double sampleRate = 0.0;
        std::atomic<juce::int64> written { 0 }; // samples written ever
        std::atomic<juce::int64> streamEnd { 0 };
    };

    core::RetiringSwap<Ring> rings;
    double lengthSeconds = 0.0;

    void swapIn (std::unique_ptr<Ring> newRing);
};
} // namespace nq::te
