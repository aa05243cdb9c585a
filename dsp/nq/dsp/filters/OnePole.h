#pragma once

#include <cstdint>

namespace nq::dsp::filters
{
/** Topology-preserving one-pole filter with a low-pass and a high-pass
    output. Its fields are public: an owner may set the rate, mode and state
    itself and then only call setCutoff and processSample. */
struct OnePole
{
    static constexpr std::int32_t lowPass = 0;
    static constexpr std::int32_t highPass = 1;

    double sampleRate = 44100.0;
    std::int32_t mode = lowPass; ///< lowPass, anything else is high-pass
    float g = 0.0f; ///< t / (1 + t), t = tan(pi fc / fs)
    float s = 0.0f; ///< integrator state

    /** fc = min(0.49 fs, max(hz, 1)); the state is kept. */
    void setCutoff (double hz) noexcept;

    void reset() noexcept { s = 0.0f; }

    float processSample (float x) noexcept
    {
        const float v = (x - s) * g;
        const float lp = s + v;
        s = lp + v;
        return mode == lowPass ? lp : x - lp;
    }
};
} // namespace nq::dsp::filters
