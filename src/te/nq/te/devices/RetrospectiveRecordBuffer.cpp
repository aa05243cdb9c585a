/*
 * Keeps the newest input audio in a ring that the audio thread fills and the message thread copies
 * from without a lock. setLength() builds a new ring and publishes it; write() picks up the
 * current one, appends and acknowledges it, which lets a later swapIn() free its predecessors. The
 * running count of samples written gives both the write position and the start of a snapshot.
 */
#include "nq/te/devices/RetrospectiveRecordBuffer.h"

#include <cmath>

namespace nq::te
{
namespace
{
constexpr double safetySeconds = 1.0; // lets a snapshot copy while the audio thread writes on
}

RetrospectiveRecordBuffer::~RetrospectiveRecordBuffer() = default;

void RetrospectiveRecordBuffer::swapIn (std::unique_ptr<Ring> newRing)
{
    rings.freeAcknowledged();
    rings.publish (std::move (newRing)); // one the audio thread never took is freed here
}

void RetrospectiveRecordBuffer::setLength (double seconds, int numChannels, double sampleRate)
{
    seconds = std::isfinite (seconds) ? juce::jmax (0.0, seconds) : 0.0;
    numChannels = juce::jmax (1, numChannels);
    // An unchanged setup keeps the ring, because a new one would start out empty and lose what was
    // heard so far.
    if (const auto* current = rings.getPublished(); current != nullptr && seconds == lengthSeconds &&
                                                    current->sampleRate == sampleRate &&
                                                    current->audio.getNumChannels() == numChannels)
        return;
    lengthSeconds = seconds;
    if (seconds <= 0.0 || sampleRate <= 0.0)
    {
        swapIn (nullptr);
        return;
    }
    auto fresh = std::make_unique<Ring>();
    fresh->keep = (int)std::llround (seconds * sampleRate);
    fresh->sampleRate = sampleRate;
    fresh->audio.setSize (numChannels, fresh->keep + (int)std::llround (safetySeconds * sampleRate));
    fresh->audio.clear();
    swapIn (std::move (fresh));
}

void RetrospectiveRecordBuffer::write (const float* const* inputs, int numInputs, const int* channels, int numChannels,
                                       int numSamples, juce::int64 streamEnd) noexcept
{
    const auto live = rings.read();
    if (auto* r = live.object; r != nullptr && numSamples > 0)
    {
        auto size = r->audio.getNumSamples();
        auto written = r->written.load (std::memory_order_relaxed);
        // Channels the ring has but the caller does not supply are cleared, or they would keep old
        // audio from an earlier lap.
        for (int ch = 0; ch < r->audio.getNumChannels(); ++ch)
        {
            auto deviceChannel = ch < numChannels ? channels[ch] : -1;
            const float* src = juce::isPositiveAndBelow (deviceChannel, numInputs) ? inputs[deviceChannel] : nullptr;
            auto* dest = r->audio.getWritePointer (ch);
            auto pos = (int)(written % size);
            for (int done = 0; done < numSamples;)
            {
                auto n = juce::jmin (numSamples - done, size - pos);
                if (src != nullptr)
                    juce::FloatVectorOperations::copy (dest + pos, src + done, n);
                else
                    juce::FloatVectorOperations::clear (dest + pos, n);
                done += n;
                pos = (pos + n) % size;
            }
        }
        r->streamEnd.store (streamEnd, std::memory_order_relaxed);
        // Stored last with release, pairing with the acquire in snapshot(): a reader that sees the
        // new count also sees the samples before it.
        r->written.store (written + numSamples, std::memory_order_release);
    }
    // Comes after the last use of the ring, and also when there is none, so the old ring can be
    // freed after a switch to null.
    rings.acknowledge (live.version);
}

RetrospectiveRecordBuffer::Snapshot RetrospectiveRecordBuffer::snapshot() const
{
    Snapshot result;
    const auto* r = rings.getPublished();
    if (r == nullptr)
        return result;
    auto written = r->written.load (std::memory_order_acquire);
    result.endStreamSample = r->streamEnd.load (std::memory_order_relaxed);
    result.sampleRate = r->sampleRate;
    // With keep 96000, size 144000 and 200000 written, count is 96000 and first is 104000. The
    // copy takes 40000 samples up to the ring's end, then 56000 from its start.
    auto count = (int)juce::jmin<juce::int64> (written, r->keep);
    auto size = r->audio.getNumSamples();
    result.audio.setSize (r->audio.getNumChannels(), count);
    auto first = (int)((written - count) % size);
    for (int ch = 0; ch < r->audio.getNumChannels(); ++ch)
        for (int done = 0; done < count;)
        {
            auto pos = (first + done) % size;
            auto n = juce::jmin (count - done, size - pos);
            result.audio.copyFrom (ch, done, r->audio, ch, pos, n);
            done += n;
        }
    return result;
}
} // namespace nq::te
