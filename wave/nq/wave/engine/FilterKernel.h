#pragma once

#include "nq/wave/circuit/OtaCascadeModel.h"

#include <array>
#include <cstdint>

namespace nq::wave::engine
{
/** Up to eight filter models run side by side for one chunk: each lane is one model with its own input and
    bias currents per sample. The lanes solve the model's own per-sample equations with the same damped Newton
    steps in single precision, eight to a vector (a lane's voltages are good to about a microvolt, some 130 dB
    below full scale); a lane that has converged waits while the others finish. Audio thread; allocates
    nothing. */
struct FilterLanes
{
    static constexpr int width = 8;
    static constexpr int maxLength = 32;

    std::array<circuit::OtaCascadeModel*, width> models {}; // nullptr: an idle lane
    /** Each lane's samples for the chunk, where its voice keeps them: the filter input (V), the cutoff and
        resonance bias currents (A), and where the output goes. The lanes gather and scatter them as they go,
        in the time the solve leaves free. Unread for an idle lane. */
    std::array<const float*, width> input {}, cutoffBias {}, resonanceBias {};
    std::array<float*, width> output {};
    /** Largest |tanh| of each of the five OTAs at samples 0, 8, 16 and 24 of the chunk, per lane. */
    alignas (32) float activity[5][width] {};
    std::int32_t length = 0;
};

/** Runs the lanes on the kernel build chosen at load (see activeKernelPath). */
void processFilterLanes (FilterLanes& lanes) noexcept;

void processFilterLanesBaseline (FilterLanes& lanes) noexcept;
void processFilterLanesAvx2 (FilterLanes& lanes) noexcept;
} // namespace nq::wave::engine
