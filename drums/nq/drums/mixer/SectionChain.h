#pragma once

#include <nq/dsp/filters/Biquad.h>

#include <array>
#include <cstddef>

namespace nq::drums
{
/** Up to Capacity second-order sections in series, of which a chosen few run. Each sample passes
    through all of them before the next one starts, so the sections' recursions overlap instead
    of each waiting on its own previous sample; the arithmetic per section is that of
    dsp::filters::Biquad, so the result is the same as running them one after another. */
template <std::size_t Capacity>
class SectionChain
{
public:
    using Coefficients = dsp::filters::BiquadCoefficients<float>;

    void setCoefficients (std::size_t index, const Coefficients& c) noexcept { coefficients[index] = c; }
    const Coefficients& getCoefficients (std::size_t index) const noexcept { return coefficients[index]; }
    /** Clears every section's state; the coefficients stay. */
    void reset() noexcept
    {
        s1.fill (0.0f);
        s2.fill (0.0f);
    }
    void resetSection (std::size_t index) noexcept { s1[index] = s2[index] = 0.0f; }

    /** Runs the listed sections in list order, in place. */
    void process (const std::size_t* indices, std::size_t count, float* samples, int numSamples) noexcept
    {
        switch (count)
        {
            case 0: return;
            case 1: return run<1> (indices, samples, numSamples);
            case 2: return run<2> (indices, samples, numSamples);
            case 3: return run<3> (indices, samples, numSamples);
            case 4: return run<4> (indices, samples, numSamples);
            case 5: return run<5> (indices, samples, numSamples);
            case 6: return run<6> (indices, samples, numSamples);
            default: return run<Capacity> (indices, samples, numSamples);
        }
    }

private:
    template <std::size_t N>
    void run (const std::size_t* indices, float* samples, int numSamples) noexcept
    {
        if constexpr (N <= Capacity)
        {
            // Local copies: the samples could alias the members, which would force reloads per sample.
            std::array<Coefficients, N> c;
            std::array<float, N> z1, z2;
            for (std::size_t i = 0; i < N; ++i)
            {
                c[i] = coefficients[indices[i]];
                z1[i] = s1[indices[i]];
                z2[i] = s2[indices[i]];
            }
            for (int k = 0; k < numSamples; ++k)
            {
                float x = samples[k];
                for (std::size_t i = 0; i < N; ++i)
                {
                    const float y = c[i].b0 * x + z1[i];
                    z1[i] = c[i].b1 * x - c[i].a1 * y + z2[i];
                    z2[i] = c[i].b2 * x - c[i].a2 * y;
                    x = y;
                }
                samples[k] = x;
            }
            for (std::size_t i = 0; i < N; ++i)
            {
                s1[indices[i]] = z1[i];
                s2[indices[i]] = z2[i];
            }
        }
    }

    std::array<Coefficients, Capacity> coefficients {};
    std::array<float, Capacity> s1 {}, s2 {};
};
} // namespace nq::drums
