#include "nq/piano/body/PortCrossover.h"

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

/** Eight samples of the section as matrices: output lane j takes input q through input[q][j] and the states
    through first[j] and second[j]; lanes 0 and 1 of the end states take input q through end[q] and the
    states through endFirst and endSecond. */
struct CrossoverBlock
{
    Lanes input[8] {}, first {}, second {}, end[8] {}, endFirst {}, endSecond {};
};

/** The block of any two-state recurrence, from its step in double (x, s1, s2 -> y, states updated). */
template <typename Step>
CrossoverBlock blockFromStep (Step step) noexcept
{
    CrossoverBlock b;
    // An impulse at sample 0: its outputs, and the states after each sample (an impulse at q ends the block
    // as this one does after 8 - q samples).
    double h[8], after[8][2];
    double s1 = 0.0, s2 = 0.0;
    for (std::size_t k = 0; k < 8; ++k)
    {
        h[k] = step (k == 0 ? 1.0 : 0.0, s1, s2);
        after[k][0] = s1;
        after[k][1] = s2;
    }
    for (std::size_t q = 0; q < 8; ++q)
    {
        for (std::size_t j = q; j < 8; ++j)
            b.input[q][j] = (float)h[j - q];
        b.end[q][0] = (float)after[7 - q][0];
        b.end[q][1] = (float)after[7 - q][1];
    }
    for (std::size_t which = 0; which < 2; ++which)
    {
        double t1 = which == 0 ? 1.0 : 0.0, t2 = which == 0 ? 0.0 : 1.0;
        Lanes& out = which == 0 ? b.first : b.second;
        for (std::size_t j = 0; j < 8; ++j)
            out[j] = (float)step (0.0, t1, t2);
        Lanes& end = which == 0 ? b.endFirst : b.endSecond;
        end[0] = (float)t1;
        end[1] = (float)t2;
    }
    return b;
}

CrossoverBlock crossoverBlockOf (const SecondOrderSection& c) noexcept
{
    return blockFromStep (
        [&c] (double x, double& s1, double& s2)
        {
            const double y = c.b0 * x + s1;
            s1 = c.b1 * x - c.a1 * y + s2;
            s2 = c.b2 * x - c.a2 * y;
            return y;
        });
}

/** Eight-sample blocks of one port: states in, the outputs of whole blocks out times scale; returns where
    the whole blocks end. */
[[gnu::always_inline]] inline std::size_t runBlocks (const CrossoverBlock& b, const float* x, float* y, std::size_t n,
                                                     float scale, float& s1, float& s2) noexcept
{
    std::size_t s = 0;
    for (; s + 8 <= n; s += 8)
    {
        // The inputs' share first, in two sums each; the states join last.
        Lanes yA {}, yB {}, endA {}, endB {};
#pragma GCC unroll 4
        for (std::size_t q = 0; q < 8; q += 2)
        {
            yA += x[s + q] * b.input[q];
            endA += x[s + q] * b.end[q];
            yB += x[s + q + 1] * b.input[q + 1];
            endB += x[s + q + 1] * b.end[q + 1];
        }
        store (y + s, ((yA + yB) + (s1 * b.first + s2 * b.second)) * scale);
        const Lanes end = (endA + endB) + (s1 * b.endFirst + s2 * b.endSecond);
        s1 = end[0];
        s2 = end[1];
    }
    return s;
}

struct CrossoverRun
{
    const SecondOrderSection& section;
    const CrossoverBlock& block;
    PortStates& states;
    const Soundboard::PortBuffers& in;
    Soundboard::PortBuffers& out;
    std::size_t n;
};

[[gnu::always_inline]] inline void lowPassBody (const CrossoverRun& a) noexcept
{
    const auto& b = a.block;
    const auto& c = a.section;
    for (std::size_t p = 0; p < Soundboard::portCount; ++p)
    {
        const float* x = a.in[p].data();
        float* y = a.out[p].data();
        float s1 = a.states[p][0], s2 = a.states[p][1];
        std::size_t s = runBlocks (b, x, y, a.n, 1.0f, s1, s2);
        for (; s < a.n; ++s)
        {
            const float v = c.b0 * x[s] + s1;
            s1 = c.b1 * x[s] - c.a1 * v + s2;
            s2 = c.b2 * x[s] - c.a2 * v;
            y[s] = v;
        }
        a.states[p][0] = s1;
        a.states[p][1] = s2;
    }
}

void lowPassBaseline (const CrossoverRun& a) noexcept { lowPassBody (a); }

[[gnu::target ("avx2,fma")]] void lowPassAvx2 (const CrossoverRun& a) noexcept { lowPassBody (a); }
struct HighBandRun
{
    const CrossoverBlock& block;
    float c;
    const float* scales;
    float* lows;
    float* previous;
    const Soundboard::PortBuffers& in;
    Soundboard::PortBuffers& out;
    std::size_t n;
};

[[gnu::always_inline]] inline void highBandBody (const HighBandRun& a) noexcept
{
    for (std::size_t p = 0; p < Soundboard::portCount; ++p)
    {
        const float* x = a.in[p].data();
        float* y = a.out[p].data();
        float low = a.lows[p], previous = a.previous[p];
        const float scale = a.scales[p];
        std::size_t s = runBlocks (a.block, x, y, a.n, scale, low, previous);
        for (; s < a.n; ++s)
        {
            low += (x[s] - low) * a.c;
            const float h = x[s] - low;
            y[s] = (h - previous) * scale;
            previous = h;
        }
        a.lows[p] = low;
        a.previous[p] = previous;
    }
}

void highBandBaseline (const HighBandRun& a) noexcept { highBandBody (a); }

[[gnu::target ("avx2,fma")]] void highBandAvx2 (const HighBandRun& a) noexcept { highBandBody (a); }
} // namespace

void highBandPorts (float c, const float* scales, float* lows, float* previous, const Soundboard::PortBuffers& in,
                    Soundboard::PortBuffers& out, std::size_t n) noexcept
{
    const CrossoverBlock block = blockFromStep (
        [c = (double)c] (double x, double& low, double& last)
        {
            low += (x - low) * c;
            const double h = x - low;
            const double y = h - last;
            last = h;
            return y;
        });
    const HighBandRun a { block, c, scales, lows, previous, in, out, std::min (n, Soundboard::maxBlock) };
    if (currentKernelPath() == KernelPath::avx2)
        highBandAvx2 (a);
    else
        highBandBaseline (a);
}

void lowPassPorts (const SecondOrderSection& section, PortStates& states, const Soundboard::PortBuffers& in,
                   Soundboard::PortBuffers& out, std::size_t n) noexcept
{
    const CrossoverBlock block = crossoverBlockOf (section);
    const CrossoverRun a { section, block, states, in, out, std::min (n, Soundboard::maxBlock) };
    if (currentKernelPath() == KernelPath::avx2)
        lowPassAvx2 (a);
    else
        lowPassBaseline (a);
}
} // namespace nq::piano
