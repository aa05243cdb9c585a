/*
 * Keeps one high-pass design in step with rate and frequency for both key channels, skipping the
 * design work while the filter is off.
 */
#include "nq/dsp/dynamics/DetectorHighPass.h"

#include "nq/dsp/filters/BiquadDesign.h"

#include <algorithm>

namespace nq::dsp::dynamics
{
void DetectorHighPass::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    if (isOn())
        updateCoefficients();
}

void DetectorHighPass::reset() noexcept
{
    for (auto& f : filters)
        f.reset();
}

void DetectorHighPass::setFrequencyHz (float hz) noexcept
{
    if (hz == frequencyHz)
        return;
    frequencyHz = hz;
    if (isOn())
        updateCoefficients();
}

void DetectorHighPass::updateCoefficients() noexcept
{
    // Capped below half the sample rate, where the design stays valid: 20 kHz at 44.1 kHz becomes
    // 19845 Hz.
    const double f = std::min (0.45 * sampleRate, static_cast<double> (frequencyHz));
    const auto k = filters::toFloat (filters::designBiquad (filters::FilterType::highPass, sampleRate, f, 0.707));
    for (auto& filter : filters)
        filter.setCoefficients (k);
}
} // namespace nq::dsp::dynamics
