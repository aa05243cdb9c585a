/*
 * Derives the filter's gain from a cutoff held below half the sample rate, where the tangent would
 * grow without bound.
 */
#include "nq/dsp/filters/OnePole.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::dsp::filters
{
void OnePole::setCutoff (double hz) noexcept
{
    const double fc = std::min (0.49 * sampleRate, std::max (hz, 1.0));
    const double t = std::tan (std::numbers::pi * fc / sampleRate);
    g = static_cast<float> (t / (1.0 + t));
}
} // namespace nq::dsp::filters
