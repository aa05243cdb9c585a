#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace nq::dsp::filters
{
/** Trapezoidal (topology-preserving) state-variable filter for one channel
    with low-pass, band-pass and high-pass outputs and a resonance control. */
class StateVariableFilter
{
public:
    enum class Mode : std::int32_t
    {
        lowPass = 0,
        bandPass = 1,
        highPass = 2 ///< any other value plays low-pass
    };

    /** Stores the rate, clears the states and sets 1000 Hz with resonance 0. */
    void prepare (double sampleRate) noexcept;
    /** Clears both integrator states; the coefficients stay. */
    void reset() noexcept;

    void setMode (Mode newMode) noexcept { mode = newMode; }
    Mode getMode() const noexcept { return mode; }

    /** Cutoff held in 20 Hz .. 0.45 fs; resonance 0..0.98 (damping 2 .. 0.04).
        The states are kept, so it may be swept while playing. */
    void setCutoff (double hz, float resonance) noexcept;

    float processSample (float x) noexcept
    {
        const float t = x - i2;
        const float bp = a1 * i1 + a2 * t;
        const float lp = i2 + g * bp;
        i1 = 2.0f * bp - i1;
        i2 = 2.0f * lp - i2;
        switch (mode)
        {
            case Mode::bandPass: return bp;
            case Mode::highPass: return x - k * bp - lp;
            default: return lp;
        }
    }

    void process (std::span<float> samples) noexcept;

    /** Four filters side by side, one per vector lane, each in place over its
        own n samples: the low-pass output, whatever their mode, exactly as
        processSample gives it. Voices that each run a filter are cheaper this
        way, as one filter's samples depend on each other while four filters'
        do not. The pointers must differ. */
    static void processLowPassFour (const std::array<StateVariableFilter*, 4>& filters,
                                    const std::array<float*, 4>& samples, std::size_t n) noexcept;

private:
    double sampleRate = 44100.0;
    Mode mode = Mode::lowPass;
    float g = 0.0f;
    float k = 2.0f;
    float a1 = 1.0f;
    float a2 = 0.0f;
    float i1 = 0.0f;
    float i2 = 0.0f;
};
} // namespace nq::dsp::filters
