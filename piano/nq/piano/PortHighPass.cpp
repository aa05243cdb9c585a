#include "nq/piano/PortHighPass.h"

#include "nq/dsp/core/LaneMath.h"
#include "nq/piano/ChorusKernels.h"

namespace nq::piano
{
namespace
{
#pragma GCC diagnostic ignored "-Wpsabi"
using dsp::lanes::Lanes;
using dsp::lanes::load;
using dsp::lanes::store;

struct Arguments
{
    const float* v;
    std::size_t n;
    float c;
    PortHighPassState& state;
    float* lower;
    float toLower;
    float* upper;
    float toUpper;
};

/** Each stage is x[s] = a x[s-1] + c v[s] with a = 1 - c: eight samples at once are the previous output
    times a^(j+1) plus the inputs through a triangle of c a^(j-i), so a sample no longer waits on the one
    before it. */
[[gnu::always_inline]] inline void highPassBody (const Arguments& x) noexcept
{
    const float c = x.c;
    Lanes carry {}, triangle[8] {};
    double power[9];
    power[0] = 1.0;
    for (std::size_t k = 1; k < 9; ++k)
        power[k] = power[k - 1] * (1.0 - (double)c);
    for (std::size_t j = 0; j < 8; ++j)
    {
        carry[j] = (float)power[j + 1];
        for (std::size_t q = 0; q <= j; ++q)
            triangle[q][j] = (float)((double)c * power[j - q]);
    }

    float lo = x.state.low, hi = x.state.second;
    const float* v = x.v;
    float* lower = x.lower;
    float* upper = x.upper;
    std::size_t s = 0;
    for (; s + 8 <= x.n; s += 8)
    {
        // The inputs' share first, in two sums; the previous output joins last, so a block waits on the one
        // before it for one multiply-add per stage.
        Lanes lowA {}, lowB {};
#pragma GCC unroll 4
        for (std::size_t q = 0; q < 8; q += 2)
        {
            lowA += v[s + q] * triangle[q];
            lowB += v[s + q + 1] * triangle[q + 1];
        }
        const Lanes low = (lowA + lowB) + carry * lo;
        const Lanes w = load (v + s) - low;
        Lanes highA {}, highB {};
#pragma GCC unroll 4
        for (std::size_t q = 0; q < 8; q += 2)
        {
            highA += w[q] * triangle[q];
            highB += w[q + 1] * triangle[q + 1];
        }
        const Lanes high = (highA + highB) + carry * hi;
        lo = low[7];
        hi = high[7];
        const Lanes y = w - high;
        store (lower + s, load (lower + s) + y * x.toLower);
        store (upper + s, load (upper + s) + y * x.toUpper);
    }
    for (; s < x.n; ++s)
    {
        lo += (v[s] - lo) * c;
        hi += ((v[s] - lo) - hi) * c;
        const float y = (v[s] - lo) - hi;
        lower[s] += y * x.toLower;
        upper[s] += y * x.toUpper;
    }
    x.state.low = lo;
    x.state.second = hi;
}

void highPassBaseline (const Arguments& x) noexcept { highPassBody (x); }

[[gnu::target ("avx2,fma")]] void highPassAvx2 (const Arguments& x) noexcept { highPassBody (x); }
} // namespace

void addHighPassedToPorts (const float* v, std::size_t n, float c, PortHighPassState& state, float* lower, float toLower, float* upper, float toUpper) noexcept
{
    const Arguments x { v, n, c, state, lower, toLower, upper, toUpper };
    if (currentKernelPath() == KernelPath::avx2)
        highPassAvx2 (x);
    else
        highPassBaseline (x);
}
} // namespace nq::piano
