#include "nq/dsp/delay/Compander.h"

#include <algorithm>
#include <cmath>

namespace nq::dsp::delay
{
namespace
{
// Volts far beyond any circuit's; the cap keeps the rectifiers' capacitors finite in float.
constexpr double highestLevel = 100.0;

double finiteOr (double value, double fallback) noexcept { return std::isfinite (value) ? value : fallback; }

// A sample as the circuit can carry it: non-finite ones as silence, the rest within the cap.
double bounded (double x) noexcept { return std::isfinite (x) ? std::clamp (x, -highestLevel, highestLevel) : 0.0; }

float rectified (double x, float floorLevel) noexcept
{
    return std::max (static_cast<float> (std::abs (x)), floorLevel);
}
} // namespace

void Compander::prepare (double sampleRate, const CompanderModel& model) noexcept
{
    reference = std::clamp (finiteOr (model.referenceVolts, 1.0), 1.0e-4, 100.0);
    mostGain = std::pow (10.0, std::clamp (finiteOr (model.rangeDb, 0.0), 0.0, 60.0) / 20.0);
    leastGain = 1.0 / mostGain;
    floorLevel = static_cast<float> (reference * leastGain);
    for (auto* level : { &compressorLevel, &expanderLevel })
    {
        level->prepare (sampleRate);
        level->setAttackMs (1000.0 * std::max (finiteOr (model.attackSeconds, 0.0), 0.0));
        level->setReleaseMs (1000.0 * std::max (finiteOr (model.releaseSeconds, 0.0), 0.0));
    }
    reset();
}

void Compander::reset() noexcept
{
    compressorLevel.reset();
    expanderLevel.reset();
}

double Compander::compressorGain (float level) const noexcept
{
    // The gain cell in the feedback loop: the more the output's level, the less the gain.
    return std::clamp (reference / std::max (level, floorLevel), leastGain, mostGain);
}

double Compander::expanderGain (float level) const noexcept
{
    return std::clamp (std::max (level, floorLevel) / reference, leastGain, mostGain);
}

double Compander::compressOne (double x) noexcept
{
    const double y = bounded (x) * compressorGain (compressorLevel.getCurrentValue());
    // The rectifier's floor keeps the capacitor off denormal levels in silence; below it the gain
    // is at its most anyway.
    compressorLevel.processSample (rectified (y, floorLevel));
    return y;
}

double Compander::expandOne (double x) noexcept
{
    const double in = bounded (x);
    expanderLevel.processSample (rectified (in, floorLevel));
    return in * expanderGain (expanderLevel.getCurrentValue());
}
double Compander::getCompressorGain() const noexcept { return compressorGain (compressorLevel.getCurrentValue()); }

double Compander::getExpanderGain() const noexcept { return expanderGain (expanderLevel.getCurrentValue()); }

double Compander::compress (double x) noexcept { return compressOne (x); }

double Compander::expand (double x) noexcept { return expandOne (x); }

// The runs take each sample through the same steps as one alone, inline: called out of line, the
// call cost about as much as the sample's own work.
void Compander::compress (std::span<double> samples, double rest) noexcept
{
    for (auto& x : samples)
        x = rest + compressOne (x - rest);
}

void Compander::expand (std::span<double> samples, double rest) noexcept
{
    for (auto& x : samples)
        x = rest + expandOne (x - rest);
}
} // namespace nq::dsp::delay
