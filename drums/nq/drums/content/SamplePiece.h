#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace nq::drums
{
/** One recorded stroke, decoded to float. */
struct SampleHit
{
    float power = 0.0f; ///< measured power; its square root is the stroke's level
    float peak = 0.0f; ///< linear peak of the recording
    std::int32_t frames = 0; ///< frames per channel, at least 1
    std::vector<float> samples; ///< channel after channel: frames of channel 0, then 1, then 2

    const float* channel (int c) const noexcept
    {
        return samples.data() + static_cast<std::size_t> (c) * static_cast<std::size_t> (frames);
    }
};

/** The notes a group of recordings answers to; hits sorted by ascending power. */
struct SampleZone
{
    std::vector<std::int32_t> notes;
    std::vector<SampleHit> hits;
    float level = 3.1622778e-5f; ///< square root of the largest power, at least that of 1e-9
};

/** A cymbal's recorded sample set; immutable once read and shared between instances. */
struct SamplePiece
{
    juce::String source; ///< credit of the recordings
    double sampleRate = 44100.0; ///< rate of every recording of the set
    bool hasCloseChannel = false; ///< three channels (close, left, right) rather than two
    std::vector<SampleZone> zones;

    /** The first zone listing the note, or null. */
    const SampleZone* zoneFor (int note) const noexcept
    {
        for (const auto& zone : zones)
            for (const auto n : zone.notes)
                if (n == note)
                    return &zone;
        return nullptr;
    }

    bool hasZone (int note) const noexcept { return zoneFor (note) != nullptr; }
};
} // namespace nq::drums
