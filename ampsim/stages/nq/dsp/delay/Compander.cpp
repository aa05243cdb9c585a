#include "nq/dsp/delay/Compander.h"

#include "nq/dsp/dynamics/EnvelopeFollower.h"

#include <algorithm>
#include <cmath>

namespace nq::dsp::delay
{
namespace
{
// Volts far beyond any circuit's; the cap keeps the rectifiers' capacitors finite in float.
constexpr double highestLevel = 100.0;

double finiteOr (double value, double fallback) noexcept { return std::isfinite (value) ? value : fallback; }

// A sample as the circuit can carry it: non-finite ones as silence, the rest within the cap. Nearly
// every sample is inside it, and takes one comparison.
[[gnu::always_inline]] inline double bounded (double x) noexcept
{
    if (std::abs (x) <= highestLevel) [[likely]]
        return x;
    return std::isfinite (x) ? std::clamp (x, -highestLevel, highestLevel) : 0.0;
}

[[gnu::always_inline]] inline float rectified (double x, float floorLevel) noexcept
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
    // Both rectifiers take the times as a one-pole smoother does, its coefficients to the bit.
    dynamics::EnvelopeFollower smoother;
    smoother.prepare (sampleRate);
    times.attack = smoother.coefficientForTime (1000.0 * std::max (finiteOr (model.attackSeconds, 0.0), 0.0));
    times.release = smoother.coefficientForTime (1000.0 * std::max (finiteOr (model.releaseSeconds, 0.0), 0.0));
    times.attackRest = 1.0f - times.attack;
    times.releaseRest = 1.0f - times.release;
    reset();
}

void Compander::reset() noexcept { compressorLevel = expanderLevel = 0.0f; }

float Compander::follow (float level, float in, const Times& t) noexcept
{
    const bool rising = in > level;
    return (rising ? t.attackRest : t.releaseRest) * in + (rising ? t.attack : t.release) * level;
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
    const double y = bounded (x) * compressorGain (compressorLevel);
    // The rectifier's floor keeps the capacitor off denormal levels in silence; below it the gain
    // is at its most anyway.
    compressorLevel = follow (compressorLevel, rectified (y, floorLevel), times);
    return y;
}

double Compander::expandOne (double x) noexcept
{
    const double in = bounded (x);
    expanderLevel = follow (expanderLevel, rectified (in, floorLevel), times);
    return in * expanderGain (expanderLevel);
}

double Compander::getCompressorGain() const noexcept { return compressorGain (compressorLevel); }

double Compander::getExpanderGain() const noexcept { return expanderGain (expanderLevel); }

double Compander::compress (double x) noexcept { return compressOne (x); }

double Compander::expand (double x) noexcept { return expandOne (x); }

namespace
{
// Asked once when the library loads, so that no audio thread waits on a first call's guard.
const bool companderRunsAvx2 = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}();
} // namespace

// The runs take each sample through the same steps as one alone, inline (called out of line, the
// call cost about as much as the sample's own work), the compander in locals: each store of a
// sample would otherwise read its fields again. Where the processor has AVX2, the same operations
// in its three-operand form (no fused multiply-add), which needs no copies between them.
template <bool expanding>
[[gnu::always_inline]] inline void Compander::runBody (std::span<double> samples, double rest) noexcept
{
    Compander held = *this;
    for (auto& x : samples)
        x = rest + (expanding ? held.expandOne (x - rest) : held.compressOne (x - rest));
    compressorLevel = held.compressorLevel;
    expanderLevel = held.expanderLevel;
}

void Compander::compressPlain (std::span<double> samples, double rest) noexcept { runBody<false> (samples, rest); }

void Compander::expandPlain (std::span<double> samples, double rest) noexcept { runBody<true> (samples, rest); }

__attribute__ ((target ("avx2"))) void Compander::compressAvx2 (std::span<double> samples, double rest) noexcept
{
    runBody<false> (samples, rest);
}

__attribute__ ((target ("avx2"))) void Compander::expandAvx2 (std::span<double> samples, double rest) noexcept
{
    runBody<true> (samples, rest);
}

void Compander::compress (std::span<double> samples, double rest) noexcept
{
    companderRunsAvx2 ? compressAvx2 (samples, rest) : compressPlain (samples, rest);
}

void Compander::expand (std::span<double> samples, double rest) noexcept
{
    companderRunsAvx2 ? expandAvx2 (samples, rest) : expandPlain (samples, rest);
}
} // namespace nq::dsp::delay
