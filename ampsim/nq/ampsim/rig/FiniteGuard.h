#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace nq::ampsim
{
/** Sets every sample that is not finite to 0; true when there was one. Audio thread, no allocation. */
inline bool clearNonFinite (juce::AudioBuffer<float>& buffer) noexcept
{
    bool cleared = false;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* samples = buffer.getWritePointer (ch);
        const auto n = buffer.getNumSamples();
        // x * 0 is 0 for every finite x and NaN otherwise: one pass the compiler vectorises finds them.
        float probe = 0.0f;
        for (int i = 0; i < n; ++i)
            probe += samples[i] * 0.0f;
        if (probe == 0.0f)
            continue;
        for (int i = 0; i < n; ++i)
            if (!std::isfinite (samples[i]))
                samples[i] = 0.0f;
        cleared = true;
    }
    return cleared;
}
} // namespace nq::ampsim
