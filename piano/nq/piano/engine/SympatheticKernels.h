#pragma once

#include "nq/piano/engine/SympatheticResonance.h"

#include <cstddef>

namespace nq::piano
{
/** Whether a group of this kind adds to its key's port. */
constexpr bool feedsPort (SympatheticResonance::GroupKind k) noexcept
{
    return k == SympatheticResonance::GroupKind::low || k == SympatheticResonance::GroupKind::mixed;
}

/** The 8-wide loops of the sympathetic strings, each in two builds: for AVX2 with FMA and for any x86-64
    processor (the caller picks by currentKernelPath). Audio thread; none allocates. */

/** Runs n samples of one key, or of two keys of the same kinds (count 1 or 2), into their accumulators. */
void renderKeysBaseline (const SympatheticResonance::KeyBlock* blocks, std::size_t count, std::size_t n) noexcept;
void renderKeysAvx2 (const SympatheticResonance::KeyBlock* blocks, std::size_t count, std::size_t n) noexcept;

/** out[s] (=, or += when add) coupling times the sum of the 8 lanes of the accumulator's sample s. */
void foldScaledBaseline (const float* accumulator, std::size_t n, float* out, float coupling, bool add) noexcept;
void foldScaledAvx2 (const float* accumulator, std::size_t n, float* out, float coupling, bool add) noexcept;

/** The sum of x[s] y[s] over a block. */
float productBaseline (const float* x, const float* y, std::size_t n) noexcept;
float productAvx2 (const float* x, const float* y, std::size_t n) noexcept;
} // namespace nq::piano
