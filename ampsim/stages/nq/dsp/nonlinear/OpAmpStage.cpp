/*
 * Low-passes the gain above unity, optionally clips it, adds the dry input and saturates the sum
 * at the rails.
 */
#include "nq/dsp/nonlinear/OpAmpStage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::dsp::nonlinear
{
void OpAmpStage::prepare (double newSampleRate, const Design& design) noexcept
{
    sampleRate = newSampleRate;
    gainBandwidthHz = design.gainBandwidthHz;
    rail = static_cast<float> (design.railVolts);
    clip = design.clip;
    if (clip)
        clipper.build (design.diodes);
    // Needs sampleRate and gainBandwidthHz, so both are set first.
    setGainDb (design.gainDb);
    reset();
}

void OpAmpStage::setGainDb (double gainDb) noexcept
{
    gain = static_cast<float> (std::pow (10.0, gainDb / 20.0));
    // At 40 dB the gain is 100, so 1 MHz leaves 10 kHz.
    const double bandwidth = gain > 1.0f ? gainBandwidthHz / gain : gainBandwidthHz;
    const double fc = std::min (0.45 * sampleRate, bandwidth);
    const double t = std::tan (std::numbers::pi * fc / sampleRate);
    g = static_cast<float> (t / (1.0 + t));
}

float OpAmpStage::processSample (float x) noexcept
{
    const float v = (gain - 1.0f) * x - state;
    float y = state + g * v;
    // Updated before clipping, so the filter's memory holds the unclipped signal.
    state = y + g * v;
    if (clip)
        y = clipper.processSample (y);
    return rail * std::tanh ((y + x) / rail);
}
} // namespace nq::dsp::nonlinear
