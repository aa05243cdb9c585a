/*
 * Applies a memoryless curve between two gains, so samples do not affect one another and block
 * size does not matter.
 */
#include "nq/dsp/nonlinear/Waveshaper.h"

#include "nq/dsp/core/Decibels.h"

#include <algorithm>
#include <cmath>

namespace nq::dsp::nonlinear
{
void Waveshaper::setDriveDb (float dB) noexcept { drive = decibelsToGain (dB); }

void Waveshaper::setOutputDb (float dB) noexcept { output = decibelsToGain (dB); }

float Waveshaper::shape (float x, ShapeType type) noexcept
{
    switch (type)
    {
        case ShapeType::soft: return std::tanh (x);
        // A NaN fails both comparisons and comes out as 1.
        case ShapeType::hard: return x < -1.0f ? -1.0f : std::min (1.0f, x);
        // Dividing by 1.5 keeps the slope at 0 equal on both sides; the lower limit becomes about
        // -0.67.
        case ShapeType::asymmetric: return x >= 0.0f ? std::tanh (x) : std::tanh (1.5f * x) / 1.5f;
    }
    return x;
}

void Waveshaper::process (std::span<float> samples) const noexcept
{
    for (auto& x : samples)
        x = shape (x * drive, shapeType) * output;
}
} // namespace nq::dsp::nonlinear
