#pragma once

#include "nq/wave/circuit/OtaCascadeModel.h"

#include <array>
#include <cstdint>

namespace nq::wave::engine
{
/** Up to four filter models run side by side for one chunk: each lane is one model with its own input and
    bias currents per sample. The lanes solve exactly the model's own per-sample equations with the same damped
    Newton steps; a lane that has converged waits while the others finish. Audio thread; allocates nothing. */
struct FilterLanes
{
    static constexpr int width = 4;
    static constexpr int maxLength = 32;

    std::array<circuit::OtaCascadeModel*, width> models {}; // nullptr: an idle lane
    alignas (32) double input[maxLength][width] {};
    alignas (32) double cutoffBias[maxLength][width] {};
    alignas (32) double resonanceBias[maxLength][width] {};
    alignas (32) double output[maxLength][width] {};
    /** Largest |tanh| of each of the five OTAs at samples 0, 8, 16 and 24 of the chunk, per lane. */
    alignas (32) double activity[5][width] {};
    std::int32_t length = 0;
};

/** Runs the lanes on the kernel build chosen at load (see activeKernelPath). */
void processFilterLanes (FilterLanes& lanes) noexcept;

namespace kernels
{
void processFilterLanesBaseline (FilterLanes& lanes) noexcept;
void processFilterLanesAvx2 (FilterLanes& lanes) noexcept;
} // namespace kernels
} // namespace nq::wave::engine
