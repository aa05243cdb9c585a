#pragma once

#include <span>

namespace nq::dsp::filters
{
/** Five coefficients of a second-order section, normalised so that a0 = 1.
    The default is a pass-through. */
template <typename T>
struct BiquadCoefficients
{
    T b0 = T(1);
    T b1 = T(0);
    T b2 = T(0);
    T a1 = T(0);
    T a2 = T(0);

    bool operator==(const BiquadCoefficients&) const = default;
};

/** One second-order section in transposed direct form II. Owners design the
    coefficients (see BiquadDesign.h) and run it per sample; the drum kit's
    mixer and many library classes use it as their filter cell. */
template <typename T>
class Biquad
{
public:
    using Coefficients = BiquadCoefficients<T>;

    void setCoefficients(const Coefficients& c) noexcept { coefficients = c; }
    const Coefficients& getCoefficients() const noexcept { return coefficients; }

    /** Clears the two state values; the coefficients stay. */
    void reset() noexcept
    {
        s1 = T(0);
        s2 = T(0);
    }

    T processSample(T x) noexcept
    {
        const T y = coefficients.b0 * x + s1;
        s1 = coefficients.b1 * x - coefficients.a1 * y + s2;
        s2 = coefficients.b2 * x - coefficients.a2 * y;
        return y;
    }

    void process(std::span<T> samples) noexcept
    {
        for (auto& x : samples)
            x = processSample(x);
    }

private:
    Coefficients coefficients;
    T s1 = T(0);
    T s2 = T(0);
};
} // namespace nq::dsp::filters
