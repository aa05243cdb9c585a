#pragma once

#include <span>

namespace nq::dsp::nonlinear
{
/** A ceiling with an adjustable soft knee: below the knee the signal passes,
    above it a tanh curve continues the line with slope 1 towards the ceiling. */
class Clipper
{
public:
    /** Ceiling 10^(dB/20). */
    void setCeilingDb (float dB) noexcept;
    /** 0 (hard clip) .. 1 (knee from 0); the knee starts at 1 - softness of the ceiling. */
    void setSoftness (float softness) noexcept;

    float processSample (float x) const noexcept;
    void process (std::span<float> samples) const noexcept;

private:
    float ceiling = 1.0f;
    float kneeStart = 1.0f;
};
} // namespace nq::dsp::nonlinear
