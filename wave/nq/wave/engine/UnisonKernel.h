#pragma once

#include <cstdint>

namespace nq::wave::engine
{
/** One oscillator's chunk: up to eight unison voices reading the rows of one wavetable level, with the
    table position and the level ramped linearly per sample. Phases advance in place. */
struct UnisonJob
{
    const float* samples = nullptr; // the table's sample array
    std::int32_t frameCount = 1;
    std::int32_t level = 0;
    float position = 0.0f; // smoothed value before the chunk
    float positionStep = 0.0f; // added before each sample
    float gain = 0.0f; // smoothed level before the chunk
    float gainStep = 0.0f;
    std::int32_t voices = 1; // 1..8; lanes beyond it carry zero gains
    std::uint32_t* phases = nullptr; // 8
    const std::uint32_t* increments = nullptr; // 8
    const float* gainsLeft = nullptr; // 8
    const float* gainsRight = nullptr; // 8
    float* outLeft = nullptr;
    float* outRight = nullptr;
    std::int32_t length = 0; // samples in the chunk
    bool accumulate = true; // false: the chunk's output is written rather than added to what is there
};

/** Which build of the vector kernels runs: chosen once at load by a CPU check, forced by tests and benchmarks. */
enum class KernelPath
{
    baseline, // plain x86-64
    avx2 // AVX2 with FMA
};

void renderUnison (const UnisonJob& job) noexcept;

KernelPath activeKernelPath() noexcept;
bool kernelPathAvailable (KernelPath path) noexcept;
/** Selects a path; a path the processor cannot run is refused (returns false). */
bool forceKernelPath (KernelPath path) noexcept;

void renderUnisonBaseline (const UnisonJob& job) noexcept;
void renderUnisonAvx2 (const UnisonJob& job) noexcept;
} // namespace nq::wave::engine
