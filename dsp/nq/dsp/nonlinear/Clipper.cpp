/*
 * Measures each sample's magnitude relative to the ceiling and bends whatever exceeds the knee,
 * with no state carried between samples.
 */
#include "nq/dsp/nonlinear/Clipper.h"

#include <cmath>

namespace nq::dsp::nonlinear
{
void Clipper::setCeilingDb (float dB) noexcept { ceiling = std::pow (10.0f, dB / 20.0f); }

void Clipper::setSoftness (float softness) noexcept
{
    if (softness < 0.0f)
        kneeStart = 1.0f;
    else if (softness > 1.0f)
        kneeStart = 0.0f;
    else
        kneeStart = 1.0f - softness;
}

float Clipper::processSample (float x) const noexcept
{
    const float r = std::abs (x) / ceiling;
    if (r <= kneeStart)
        return x;
    const float sign = x < 0.0f ? -1.0f : 1.0f;
    const float width = 1.0f - kneeStart;
    // With ceiling 1 and softness 0.5, an input of 1 gives 0.5 * tanh(1) + 0.5, about 0.88. A zero
    // width would divide by zero, hence the hard limit below.
    if (width > 0.0f)
        return sign * ceiling * (width * std::tanh ((r - kneeStart) / width) + kneeStart);
    return sign * ceiling;
}

void Clipper::process (std::span<float> samples) const noexcept
{
    for (auto& x : samples)
        x = processSample (x);
}
} // namespace nq::dsp::nonlinear
