#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstddef>
#include <vector>

namespace nq::plugins
{
/** A stereo engine that writes only its wet signal, run over host blocks in pieces of
    the prepared size and mixed with the dry signal. Blocks before `prepare` pass unchanged. */
template <typename Engine>
struct WetEcho
{
    Engine engine;

    bool isPrepared() const noexcept { return !wetLeft.empty(); }

    void prepare (double sampleRate, int maximumBlockSize)
    {
        engine.prepare (sampleRate);
        const auto size = static_cast<std::size_t> (juce::jmax (1, maximumBlockSize));
        wetLeft.assign (size, 0.0f);
        wetRight.assign (size, 0.0f);
    }

    /** Mixes `mixPercent` of the engine's output into the first two channels. */
    void process (juce::AudioBuffer<float>& buffer, float mixPercent) noexcept
    {
        const auto m = mixPercent * 0.01f;
        const auto dry = 1.0f - m;
        auto* left = buffer.getWritePointer (0);
        auto* right = buffer.getWritePointer (1);
        const auto total = static_cast<std::size_t> (buffer.getNumSamples());

        for (std::size_t start = 0; start < total; start += wetLeft.size())
        {
            const auto n = juce::jmin (wetLeft.size(), total - start);
            engine.process ({ left + start, n }, { right + start, n }, { wetLeft.data(), n }, { wetRight.data(), n });

            for (std::size_t i = 0; i < n; ++i)
            {
                left[start + i] = left[start + i] * dry + wetLeft[i] * m;
                right[start + i] = right[start + i] * dry + wetRight[i] * m;
            }
        }
    }

private:
    std::vector<float> wetLeft, wetRight; // empty until prepared
};
} // namespace nq::plugins
