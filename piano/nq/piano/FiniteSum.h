#pragma once

#include "nq/dsp/core/LaneMath.h"

#include <cmath>
#include <cstddef>

namespace nq::piano
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
/**
    Tells whether signals hold a non-finite value, from their sum taken eight samples side by side: a NaN or
    an infinity anywhere leaves any order of the sum non-finite, and side by side no sample's addition waits
    on the one before. Audio thread; allocates nothing.
*/
class FiniteSum
{
public:
    void add (const float* x, std::size_t n) noexcept
    {
        std::size_t s = 0;
        for (; s + 8 <= n; s += 8)
            sums += dsp::lanes::load (x + s);
        for (; s < n; ++s)
            rest += x[s];
    }

    bool isFinite() const noexcept { return std::isfinite (dsp::lanes::laneSum (sums) + rest); }

private:
    dsp::lanes::Lanes sums {};
    float rest = 0.0f;
};
#pragma GCC diagnostic pop
} // namespace nq::piano
