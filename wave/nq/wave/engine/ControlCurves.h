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

/** A value that moves in a straight line over a chunk: at sample j (from 0) it is from + (j + 1) x step. */
struct Ramp
{
    float from = 0.0f, step = 0.0f;
};

/** Inputs and outputs of the bias curves; entries from the chunk's length on are worked out but unused. */
struct BiasJob
{
    const float* cutoffs = nullptr; // smoothed cutoff, Hz
    const float* resonances = nullptr; // smoothed resonance amount
    const float* levels1 = nullptr; // envelope 1 (amplitude)
    const float* levels2 = nullptr; // envelope 2 (cutoff)
    const float* left = nullptr; // the voice's source mix
    const float* right = nullptr;
    Ramp octaves; // cutoff offset, octaves
    Ramp resonance; // resonance offset
    Ramp gain; // level
    Ramp drive; // drive gain
    float keyOffset = 0.0f; // octaves
    float envelopeAmount = 0.0f; // octaves at a full envelope 2
    float velocityFactor = 0.0f;
    double ampsPerLoopGain = 0.0;
    float* cutoffBias = nullptr; // A
    float* resonanceBias = nullptr; // A
    float* inputLeft = nullptr; // V
    float* inputRight = nullptr;
    float* amplitude = nullptr; // the voice's gain on the filter output
    std::size_t length = 0;
};

/** Per sample: the ramps at that sample (each rounded as the sum and products are written, so both builds
    give the same values); the cutoff bias for cutoff x 2^(octaves + key offset + envelope 2 x amount), the
    resonance bias, the filter inputs (source x drive x 5) and the amplitude (envelope 1 x velocity x gain), in
    single precision as the filter lanes take them. All arrays hold a multiple of eight entries covering the
    length (the kernel build chosen at load runs four or eight at a time). */
void biasCurves (const BiasJob& job) noexcept;

void biasCurvesBaseline (const BiasJob& job) noexcept;
void biasCurvesAvx2 (const BiasJob& job) noexcept;

/** An envelope's levels over a chunk while it only decays or releases: out[j] is from x powers[j], plus floor
    where withFloor, worked out in double with the product and the sum each rounded on its own (so both builds
    give the same values), then rounded to float. */
struct PowerJob
{
    const double* powers = nullptr; // EnvelopePowers::decay or ::release
    double from = 0.0;
    double floor = 0.0; // the sustain level a decay falls towards
    bool withFloor = false;
    float* out = nullptr;
    std::size_t length = 0; // at most maxChunk
};

void powerLevels (const PowerJob& job) noexcept;

void powerLevelsBaseline (const PowerJob& job) noexcept;
void powerLevelsAvx2 (const PowerJob& job) noexcept;
} // namespace curves
} // namespace nq::wave::engine
