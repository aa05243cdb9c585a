#pragma once

#include "nq/dsp/core/LaneMath.h"

#include <cmath>
#include <cstddef>

namespace nq::piano
{
namespace quarters = nq::dsp::lanes::quarters;

/**
    Tells whether signals hold a non-finite value, from their sum taken sixteen samples side by side: a NaN or
    an infinity anywhere leaves any order of the sum non-finite, and side by side no sample's addition waits
    on the one before. Four-lane vectors, so that code built for any x86-64 processor keeps them in
    registers. Audio thread; allocates nothing.
*/
class FiniteSum
{
public:
    void add (const float* x, std::size_t n) noexcept
    {
        std::size_t s = 0;
        for (; s + 16 <= n; s += 16)
            for (std::size_t k = 0; k < 4; ++k)
                sums[k] += quarters::load (x + s + 4 * k);
        for (; s < n; ++s)
            rest += x[s];
    }

    bool isFinite() const noexcept
    {
        const Quarter all = (sums[0] + sums[1]) + (sums[2] + sums[3]);
        return std::isfinite (((all[0] + all[1]) + (all[2] + all[3])) + rest);
    }

private:
    using Quarter = quarters::Quarter;

    Quarter sums[4] {};
    float rest = 0.0f;
};
} // namespace nq::piano
