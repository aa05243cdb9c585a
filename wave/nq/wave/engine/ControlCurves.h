#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace nq::wave::engine
{
/** A chunk's per-sample control curves, worked out in vectors where the voice loop would wait on each
    sample in turn. Audio thread; allocates nothing. */
namespace curves
{
constexpr std::size_t maxChunk = 32;

/** Powers of one envelope's decay and release factors for the samples of a chunk: decay[j] is the factor to
    the power j + 1, so a level that only decays or releases is known at every sample at once. */
struct EnvelopePowers
{
    std::array<double, maxChunk> decay {}, release {};

    void set (float decayFactor, float releaseFactor) noexcept;
};

/** Inputs and outputs of the bias curves; entries from the chunk's length on are worked out but unused. */
struct BiasJob
{
    const float* cutoffs = nullptr; // smoothed cutoff, Hz
    const float* octaves = nullptr; // cutoff offset, octaves
    const float* resonances = nullptr; // resonance amount
    const float* drive = nullptr; // drive gain
    const float* left = nullptr; // the voice's source mix
    const float* right = nullptr;
    double ampsPerLoopGain = 0.0;
    float* cutoffBias = nullptr; // A
    float* resonanceBias = nullptr; // A
    float* inputLeft = nullptr; // V
    float* inputRight = nullptr;
    std::size_t length = 0;
};

/** Per sample: the cutoff bias for cutoff x 2^octaves, the resonance bias and the filter inputs (source x
    drive x 5), in single precision as the filter lanes take them. All arrays hold a multiple of eight entries
    covering the length (the kernel build chosen at load runs four or eight at a time). */
void biasCurves (const BiasJob& job) noexcept;

void biasCurvesBaseline (const BiasJob& job) noexcept;
void biasCurvesAvx2 (const BiasJob& job) noexcept;
} // namespace curves
} // namespace nq::wave::engine
