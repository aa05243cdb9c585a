#include "nq/piano/body/PortHighPass.h"

#include "nq/dsp/core/LaneMath.h"
#include "nq/piano/engine/ChorusKernels.h"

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
    const PortHighPassSteps& steps;
    PortHighPassState& state;
    float* lower;
    float toLower;
    float* upper;
    float toUpper;
};

/** Eight samples a step from the prepared triangles (see portHighPassSteps), so a sample no longer waits on
    the one before it, and no lane of the first stage's result has to be spread across a vector. */
[[gnu::always_inline]] inline void highPassBody (const Arguments& x) noexcept
{
    const auto& k = x.steps;
    Lanes first[8], second[8];
    for (std::size_t q = 0; q < 8; ++q)
    {
        first[q] = load (k.first[q]);
        second[q] = load (k.second[q]);
    }
    const Lanes carry = load (k.carry), crossCarry = load (k.crossCarry);
    const float c = k.c;

    float lo = x.state.low, hi = x.state.second;
    const float* v = x.v;
    float* lower = x.lower;
    float* upper = x.upper;
    std::size_t s = 0;
    for (; s + 8 <= x.n; s += 8)
    {
        // The inputs' share first, in two sums a stage; the previous outputs join last, so a step waits on
        // the one before it for one multiply-add per stage.
        Lanes lowA {}, lowB {}, highA {}, highB {};
#pragma GCC unroll 4
        for (std::size_t q = 0; q < 8; q += 2)
        {
            const float v0 = v[s + q], v1 = v[s + q + 1];
            lowA += v0 * first[q];
            lowB += v1 * first[q + 1];
            highA += v0 * second[q];
            highB += v1 * second[q + 1];
        }
        const Lanes low = (lowA + lowB) + carry * lo;
        const Lanes high = (highA + highB) + (carry * hi - crossCarry * lo);
        lo = low[7];
        hi = high[7];
        const Lanes y = (load (v + s) - low) - high;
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

PortHighPassSteps portHighPassSteps (float c) noexcept
{
    // Each stage is x[s] = a x[s-1] + c v[s] with a = 1 - c: output j of a step is the previous output times
    // a^(j+1) plus the inputs through the triangle c a^(j-i). The second stage's inputs are the first's input
    // less its output, so its outputs follow from the same inputs through the triangle less its square, and
    // from both stages' previous outputs.
    double power[9], triangle[8][8] {};
    power[0] = 1.0;
    for (std::size_t k = 1; k < 9; ++k)
        power[k] = power[k - 1] * (1.0 - (double)c);
    for (std::size_t j = 0; j < 8; ++j)
        for (std::size_t q = 0; q <= j; ++q)
            triangle[q][j] = (double)c * power[j - q];
    PortHighPassSteps steps;
    steps.c = c;
    for (std::size_t j = 0; j < 8; ++j)
    {
        steps.carry[j] = (float)power[j + 1];
        double cross = 0.0;
        for (std::size_t q = 0; q <= j; ++q)
        {
            cross += triangle[q][j] * power[q + 1];
            double through = triangle[q][j];
            for (std::size_t k = q; k <= j; ++k)
                through -= triangle[q][k] * triangle[k][j];
            steps.first[q][j] = (float)triangle[q][j];
            steps.second[q][j] = (float)through;
        }
        steps.crossCarry[j] = (float)cross;
    }
    return steps;
}

void addHighPassedToPorts (const float* v, std::size_t n, const PortHighPassSteps& steps, PortHighPassState& state,
                           float* lower, float toLower, float* upper, float toUpper) noexcept
{
    const Arguments x { v, n, steps, state, lower, toLower, upper, toUpper };
    if (currentKernelPath() == KernelPath::avx2)
        highPassAvx2 (x);
    else
        highPassBaseline (x);
}
} // namespace nq::piano
