#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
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
        // x * 0 is 0 for every finite x and NaN otherwise: one pass finds them. Eight separate sums
        // (a float sum is not reordered for vectors) let the compiler run it in vector registers.
        std::array<float, 8> probes {};
        int i = 0;
        for (; i + 8 <= n; i += 8)
            for (int k = 0; k < 8; ++k)
                probes[(size_t)k] += samples[i + k] * 0.0f;
        for (; i < n; ++i)
            probes[0] += samples[i] * 0.0f;
        float probe = 0.0f;
        for (const float p : probes)
            probe += p;
        if (probe == 0.0f)
            continue;
        for (int j = 0; j < n; ++j)
            if (!std::isfinite (samples[j]))
                samples[j] = 0.0f;
        cleared = true;
    }
    return cleared;
}
} // namespace nq::ampsim
