#pragma once

#include <cstddef>

namespace nq::dsp::modal
{
/** The instruction sets the free-vibration loop is compiled for. */
enum class KernelPath
{
    baseline, ///< any x86-64 processor
    avx2Fma ///< 8-wide vectors with fused multiply-add
};

namespace detail
{
/** The bank's structure-of-arrays data, seen by the free-vibration loop.
    Every array holds at least groups * 8 entries. */
struct FreeVibration
{
    float* re;
    float* im;
    const float* rotationRe;
    const float* rotationIm;
    const float* gain;
    const float* tapGain;
    std::size_t groups;
};

/** Rotates every mode once per sample and adds the weighted displacements
    to out and, when tapOut is not null, to tapOut. Returns the tap sum of
    the last sample. Allocates nothing. */
using FreeRenderer = float (*) (const FreeVibration&, float* out, float* tapOut, std::size_t numSamples) noexcept;

FreeRenderer freeRendererFor (KernelPath path) noexcept;
bool isAvailable (KernelPath path) noexcept;

/** The fastest path this processor runs, found once when the library loads. */
KernelPath bestAvailablePath() noexcept;
} // namespace detail
} // namespace nq::dsp::modal
