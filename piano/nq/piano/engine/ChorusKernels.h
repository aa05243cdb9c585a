#pragma once

#include <cstddef>
#include <cstdint>

namespace nq::piano
{
/** The rotating modes of one group of eight, as the block renderer runs them. The states are kept multiplied
    by their output weights, so each mode's output is its state's imaginary part. */
struct ModeGroupView
{
    const float* rotationRe;
    const float* rotationIm;
    const float* powerRe; ///< the rotation raised to the chunk's length
    const float* powerIm;
    const float* damping; ///< 1 - |rotation|^2
    float* stateRe;
    float* stateIm;
};

/** Groups handed to one renderer call. */
constexpr std::size_t groupsPerCall = 4;

/** Runs n samples (at most 64) of count <= groupsPerCall groups of eight modes, adding each mode's output
    into its lane of the 64 x 8 accumulator (group after group; the first call of a chunk writes the lanes
    instead of adding to them); writes each group's output energy afterwards to energies[0..count). */
using GroupRenderer = void (*) (const ModeGroupView* groups, std::size_t count, std::size_t n, float* accumulator,
                                float* energies, bool first) noexcept;

/** Raises count (a multiple of four) rotations to the n-th power and works out 1 - |r|^2 for each, as the
    group renderer needs them for chunks of n samples. */
using PoleRaiser = void (*) (const float* rotationRe, const float* rotationIm, std::size_t count, std::size_t n,
                             float* powerRe, float* powerIm, float* damping) noexcept;

/** The sum of |state|^2 over count (whole groups of eight) modes, each multiplied by its weight where weights
    are given; groups marked silent (their states all zero) are passed over where the marks are given. */
using ModeEnergy = float (*) (const float* stateRe, const float* stateIm, const float* weight,
                              const std::uint8_t* silent, std::size_t count) noexcept;

/** Adds the sum of each sample's 8 lanes of the accumulator to out[0..n). */
using LaneFolder = void (*) (const float* accumulator, std::size_t n, float* out) noexcept;

/** A key's modes as the hammer meets them: during a strike the copies hold what this strike added, since
    the hammer feels only that; null copies when none is kept. */
struct StrikeView
{
    const float* rotationRe;
    const float* rotationIm;
    const float* tapRe;
    const float* tapIm;
    float* stateRe;
    float* stateIm;
    float* copyRe; ///< null when no strike is under way
    float* copyIm;
};

/** One sample of count (whole groups of eight) modes: turns every state (and copy), returns the bridge output
    and writes the string's displacement at the hammer to tap; each sum runs in eight lanes, added at the end
    as dsp::lanes::laneSum adds them. */
using StrikeStepper = float (*) (const StrikeView& modes, std::size_t count, float* tap) noexcept;

/** Adds force times each mode's input to its state, count (whole groups of eight) modes. */
using ModeExciter = void (*) (float* stateRe, float* stateIm, const float* inputRe, const float* inputIm, float force,
                              std::size_t count) noexcept;

/** The two builds of the 8-wide loops: for AVX2 with FMA and for any x86-64 processor. */
enum class KernelPath : std::int32_t
{
    baseline = 0,
    avx2 = 1
};

/** The path picked once at load from the processor's features. */
KernelPath detectedKernelPath() noexcept;
/** Forces a path (tests and the benchmark); AVX2 is refused on a processor without it. Returns the path in use. */
KernelPath useKernelPath (KernelPath path) noexcept;
KernelPath currentKernelPath() noexcept;

/** The group renderer, its pole raiser, the energy sum, the lane folder, the strike stepper and the exciter of the current path. */
GroupRenderer groupRenderer() noexcept;
PoleRaiser poleRaiser() noexcept;
ModeEnergy modeEnergy() noexcept;
LaneFolder laneFolder() noexcept;
StrikeStepper strikeStepper() noexcept;
ModeExciter modeExciter() noexcept;
} // namespace nq::piano
