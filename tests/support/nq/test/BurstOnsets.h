#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <vector>

namespace nq::test
{
/** Seconds at which bursts in the first channel begin: the first sample above the threshold
    after 50 ms of quiet. */
inline std::vector<double> burstOnsets (const juce::AudioBuffer<float>& buffer, double rate, float threshold = 0.1f)
{
    std::vector<double> result;
    auto* x = buffer.getReadPointer (0);
    int quiet = (int)rate;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        if (std::abs (x[i]) > threshold)
        {
            if (quiet > (int)(0.05 * rate))
                result.push_back (i / rate);
            quiet = 0;
        }
        else
        {
            ++quiet;
        }
    }
    return result;
}
} // namespace nq::test
