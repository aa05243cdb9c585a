#pragma once

#include "nq/dsp/core/LaneMath.h"
#include "nq/piano/body/Soundboard.h"

#include <cstddef>

// The soundboard's eight-lane kernels, shared by its sample-by-sample and its window-stepping sections.
// Compiled inside each build's target function, so everything here is inline.
namespace nq::piano::boardkernels
{
constexpr std::size_t lanes = 8;

#pragma GCC diagnostic ignored "-Wpsabi"
// Eight modes at once, written out: the compiler cannot prove the mode arrays apart and would stay scalar.
using dsp::lanes::Lanes;
using dsp::lanes::load;
using dsp::lanes::store;
using dsp::lanes::foldEight;

using dsp::lanes::laneSum;

/** Dot product over whole groups of eight in eight lanes. */
[[gnu::always_inline]] inline float dot (const float* a, const float* b, std::size_t count) noexcept
{
    Lanes acc {};
    for (std::size_t m = 0; m < count; m += lanes)
        acc += load (a + m) * load (b + m);
    float sum[lanes];
    store (sum, acc);
    return laneSum (sum);
}

/** Two dot products over the same states: ga . re + gb . im. */
[[gnu::always_inline]] inline float dot2 (const float* ga, const float* re, const float* gb, const float* im,
                                          std::size_t count) noexcept
{
    Lanes acc {};
    for (std::size_t m = 0; m < count; m += lanes)
        acc += load (ga + m) * load (re + m) + load (gb + m) * load (im + m);
    float sum[lanes];
    store (sum, acc);
    return laneSum (sum);
}

/** The eight lanes of a dot product over whole groups of eight, not yet summed. */
[[gnu::always_inline]] inline Lanes dotLanes (const float* a, const float* b, std::size_t count) noexcept
{
    Lanes acc {};
    for (std::size_t m = 0; m < count; m += lanes)
        acc += load (a + m) * load (b + m);
    return acc;
}

[[gnu::always_inline]] inline Lanes dot2Lanes (const float* ga, const float* re, const float* gb, const float* im,
                                               std::size_t count) noexcept
{
    Lanes acc {};
    for (std::size_t m = 0; m < count; m += lanes)
        acc += load (ga + m) * load (re + m) + load (gb + m) * load (im + m);
    return acc;
}

/** dot2Lanes (ga, re + q P, gb, im + q P, P) for the eight samples q = 0..7, advanced together. */
[[gnu::always_inline]] inline void dot2EightSamples (const float* ga, const float* gb, const float* re, const float* im,
                                                     std::size_t P, Lanes* sums) noexcept
{
    Lanes acc[lanes] {};
    for (std::size_t m = 0; m < P; m += lanes)
    {
        const Lanes a = load (ga + m), b = load (gb + m);
#pragma GCC unroll 8
        for (std::size_t q = 0; q < lanes; ++q)
            acc[q] += a * load (re + q * P + m) + b * load (im + q * P + m);
    }
#pragma GCC unroll 8
    for (std::size_t q = 0; q < lanes; ++q)
        sums[q] = acc[q];
}

/** The forces of four samples j0 + s0..s0+3, read from each input's column, projected onto Groups neighbouring groups
    of eight modes from m0 on: each input's shapes are read once for the four samples and each force once for the
    groups. Every sum adds the inputs in their order, as one sample and one group at a time would. */
template <std::size_t Groups>
[[gnu::always_inline]] inline void projectFour (const float* const* shapes, const float* const* columns,
                                                std::size_t count, std::size_t j0, std::size_t s0, std::size_t m0,
                                                std::size_t P, float* input) noexcept
{
    Lanes u[Groups][4] {};
    for (std::size_t i = 0; i < count; ++i)
    {
        Lanes g[Groups];
#pragma GCC unroll 3
        for (std::size_t b = 0; b < Groups; ++b)
            g[b] = load (shapes[i] + m0 + b * lanes);
#pragma GCC unroll 4
        for (std::size_t q = 0; q < 4; ++q)
        {
            const float f = columns[i][j0 + s0 + q];
#pragma GCC unroll 3
            for (std::size_t b = 0; b < Groups; ++b)
                u[b][q] += f * g[b];
        }
    }
#pragma GCC unroll 4
    for (std::size_t q = 0; q < 4; ++q)
#pragma GCC unroll 3
        for (std::size_t b = 0; b < Groups; ++b)
            store (input + (s0 + q) * P + m0 + b * lanes, u[b][q]);
}

/** For Ports ports, the lanes of the dot products of each port's shape a[p] with the states b + q P of the eight
    samples q = 0..7 kept P apart, group after group. Four samples at a time, so each group's states are read
    once for all the ports and each port's shape once for the four samples; the sums advance together and
    hide each other's multiply-add latency. */
template <std::size_t Ports>
[[gnu::always_inline]] inline void motionEightSamples (const float* const* acceleration, const float* b, std::size_t P,
                                                       Lanes (*sums)[lanes]) noexcept
{
#pragma GCC unroll 2
    for (std::size_t h = 0; h < lanes; h += 4)
    {
        Lanes acc[Ports][4] {};
        for (std::size_t m = 0; m < P; m += lanes)
        {
            Lanes a[Ports];
#pragma GCC unroll 3
            for (std::size_t p = 0; p < Ports; ++p)
                a[p] = load (acceleration[p] + m);
#pragma GCC unroll 4
            for (std::size_t q = 0; q < 4; ++q)
            {
                const Lanes r = load (b + (h + q) * P + m);
#pragma GCC unroll 3
                for (std::size_t p = 0; p < Ports; ++p)
                    acc[p][q] += a[p] * r;
            }
        }
#pragma GCC unroll 3
        for (std::size_t p = 0; p < Ports; ++p)
#pragma GCC unroll 4
            for (std::size_t q = 0; q < 4; ++q)
                sums[p][h + q] = acc[p][q];
    }
}

/** Groups neighbouring groups of eight modes from m0 on through the c samples of a chunk, their states in
    registers: each sample keeps the rotated states for the outputs, then takes its force. */
template <std::size_t Groups>
[[gnu::always_inline]] inline void rotateChunk (float* re, float* im, const float* pr, const float* pi,
                                                const float* input, float* rotatedRe, float* rotatedIm, std::size_t m0,
                                                std::size_t P, std::size_t c) noexcept
{
    Lanes a[Groups], b[Groups], cr[Groups], ci[Groups];
#pragma GCC unroll 3
    for (std::size_t g = 0; g < Groups; ++g)
    {
        const std::size_t m = m0 + g * lanes;
        a[g] = load (re + m);
        b[g] = load (im + m);
        cr[g] = load (pr + m);
        ci[g] = load (pi + m);
    }
    for (std::size_t s = 0; s < c; ++s)
#pragma GCC unroll 3
        for (std::size_t g = 0; g < Groups; ++g)
        {
            const std::size_t at = s * P + m0 + g * lanes;
            const Lanes r = a[g] * cr[g] - b[g] * ci[g];
            const Lanes i = a[g] * ci[g] + b[g] * cr[g];
            store (rotatedRe + at, r);
            store (rotatedIm + at, i);
            a[g] = r + load (input + at);
            b[g] = i;
        }
#pragma GCC unroll 3
    for (std::size_t g = 0; g < Groups; ++g)
    {
        store (re + m0 + g * lanes, a[g]);
        store (im + m0 + g * lanes, b[g]);
    }
}

/** Rows of the section's own outputs: a sample slot past the longest section takes the readings of rows
    that only fill a group of eight. */
constexpr std::size_t outStride = Soundboard::maxBlock + lanes;

/** The arguments of one process call, handed to the build of the current processor. */
struct ProcessView
{
    const Soundboard::Setup& setup;
    std::size_t P;
    float* re;
    float* im;
    const float *gainLeftRe, *gainLeftIm, *gainRightRe, *gainRightIm;
    const Soundboard::PortBuffers& portForces;
    std::size_t n;
    float* left;
    float* right;
    Soundboard::PortBuffers* portMotion;
    const Soundboard::Listening& listening;
    const Soundboard::KnockBuffers* knockForces;
    float* input; ///< chunk x P: the force each mode takes at each sample
    float* rotatedRe; ///< chunk x P: the states after each sample's rotation, before its force
    float* rotatedIm;
    float* inputSlope; ///< chunk x P: the slope part of each window's force, on the smooth path
    float* out; ///< (2 + portCount) x outStride: the bank's own left, right and modal port motion
    bool smooth;
    bool knocksRing; ///< the knocks only ring on and may step by windows too
};

/** Readings a smooth section takes sample by sample at its start and end, in windows: the interpolation
    reaches two windows back and three ahead. */
constexpr std::size_t headWindows = 2, tailWindows = 3;

/** A smooth section of the current build: see Soundboard::setSmoothForces. */
void processWindowsBaseline (const ProcessView& v, const float* const* columns, const float* const* shapes,
                             std::size_t count) noexcept;
void processWindowsAvx2 (const ProcessView& v, const float* const* columns, const float* const* shapes,
                         std::size_t count) noexcept;

/** Works out a set-up's window steps from its rotations. */
void stepCoefficients (Soundboard::Setup& setup) noexcept;
} // namespace nq::piano::boardkernels
