#pragma once

#include "nq/piano/body/Soundboard.h"

#include "nq/dsp/filters/Biquad.h"

#include <array>
#include <cstddef>

namespace nq::piano
{
/** A second-order section in transposed direct form: y = b0 x + s1, s1 = b1 x - a1 y + s2, s2 = b2 x - a2 y. */
using SecondOrderSection = dsp::filters::BiquadCoefficients<float>;

using PortStates = std::array<std::array<float, 2>, Soundboard::portCount>;

/**
    Runs n <= 256 samples of every port through the section, each port with its two states. Eight samples
    at a time as one block: the inputs through the section's impulse response and the states through their
    responses, so a sample no longer waits on the one before. Audio thread; allocates nothing.
*/
void lowPassPorts (const SecondOrderSection& section, PortStates& states, const Soundboard::PortBuffers& in,
                   Soundboard::PortBuffers& out, std::size_t n) noexcept;
/**
    The high band of every port's force as a bridge velocity: a one-pole low-pass of coefficient c (low +=
    (x - low) c) taken off the force, differentiated (this sample's high band less the previous one) and
    scaled by the port's scale; lows and previous hold each port's two states. Eight samples at a time as
    one block. Audio thread; allocates nothing.
*/
void highBandPorts (float c, const float* scales, float* lows, float* previous, const Soundboard::PortBuffers& in,
                    Soundboard::PortBuffers& out, std::size_t n) noexcept;
} // namespace nq::piano
