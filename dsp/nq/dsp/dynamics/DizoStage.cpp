#include "nq/dsp/dynamics/DizoStage.h"

#include "nq/dsp/filters/BiquadDesign.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::dsp::dynamics
{
namespace
{
constexpr double lowCrossover = 140.0;
constexpr double highCrossover = 2200.0;
constexpr double butterworthQ = 1.414213562373095 / 2.0;
constexpr double levelFloor = 1.0e-7;
constexpr double inverseTanh16 = 1.0849887361557777; // 1 / tanh 1.6: a sample at the followed peak keeps its level
constexpr std::array<double, 3> fastDecaySeconds { 0.12, 0.06, 0.04 };

// Natural log and exp instead of log10 and pow: the same values to the last
// bits of a double at a fraction of the cost, ten times per sample.
constexpr double decibelsPerNeper = 20.0 / std::numbers::ln10;

double toDb (double level) noexcept { return decibelsPerNeper * std::log (std::max (level, levelFloor)); }
} // namespace

void DizoStage::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    using filters::FilterType;
    const auto lp1 = filters::designBiquad (FilterType::lowPass, sampleRate, lowCrossover, butterworthQ);
    const auto hp1 = filters::designBiquad (FilterType::highPass, sampleRate, lowCrossover, butterworthQ);
    const auto lp2 = filters::designBiquad (FilterType::lowPass, sampleRate, highCrossover, butterworthQ);
    const auto hp2 = filters::designBiquad (FilterType::highPass, sampleRate, highCrossover, butterworthQ);
    for (auto& c : channels)
    {
        const std::array<filters::BiquadCoefficients<double>, 12> design { lp1, lp1, hp1, hp1, lp2, lp2,
                                                                           hp2, hp2, lp2, lp2, hp2, hp2 };
        for (std::size_t i = 0; i < design.size(); ++i)
            c.sections[i].setCoefficients (design[i]);
    }
    for (std::size_t b = 0; b < 3; ++b)
        fastDecay[b] = std::exp (-1.0 / (sampleRate * fastDecaySeconds[b]));
    slowDecay = std::exp (-1.0 / (1.2 * sampleRate));
    gainRise = 1.0 - std::exp (-1.0 / (0.05 * sampleRate));
    gainFall = 1.0 - std::exp (-1.0 / (0.0005 * sampleRate));
    amountStep = 1.0 / (0.02 * sampleRate);
    smoothedAmount = amount;
    reset();
}

void DizoStage::reset() noexcept
{
    for (auto& c : channels)
        for (auto& s : c.sections)
            s.reset();
    fastPeak = {};
    slowPeak = {};
    bandGain = { 1.0, 1.0, 1.0 };
    outputPeak = 0.0;
    idle = true;
    boostDb.store (0.0f, std::memory_order_relaxed);
}

void DizoStage::setAmount (float newAmount) noexcept { amount = std::clamp (newAmount, 0.0f, 1.0f); }

void DizoStage::split (Channel& c, double x, std::array<double, 3>& bands) noexcept
{
    auto& s = c.sections;
    const double a = s[1].processSample (s[0].processSample (x));
    const double h = s[3].processSample (s[2].processSample (x));
    // The low band passes the 2.2 kHz all-pass (LP + HP) so its phase matches the others.
    bands[0] = s[5].processSample (s[4].processSample (a)) + s[7].processSample (s[6].processSample (a));
    bands[1] = s[9].processSample (s[8].processSample (h));
    bands[2] = s[11].processSample (s[10].processSample (h));
}

void DizoStage::process (std::span<float> left, std::span<float> right) noexcept
{
    if (amount <= 0.0f && smoothedAmount <= 0.0)
    {
        if (!idle)
            reset();
        return;
    }
    idle = false;
    double blockMaximum = 1.0;
    const std::size_t n = std::min (left.size(), right.size());
    for (std::size_t j = 0; j < n; ++j)
    {
        const double target = amount;
        if (smoothedAmount < target)
            smoothedAmount = std::min (target, smoothedAmount + amountStep);
        else
            smoothedAmount = std::max (target, smoothedAmount - amountStep);
        const double t = smoothedAmount;

        const double xL = left[j], xR = right[j];
        std::array<double, 3> bandsL {}, bandsR {};
        split (channels[0], xL, bandsL);
        split (channels[1], xR, bandsR);

        double overall = 0.0;
        for (std::size_t b = 0; b < 3; ++b)
        {
            const double p = std::max (std::abs (bandsL[b]), std::abs (bandsR[b]));
            fastPeak[b] = std::max (fastPeak[b] * fastDecay[b], p);
            slowPeak[b] = std::max (slowPeak[b] * slowDecay, fastPeak[b]);
            overall = std::max (overall, slowPeak[b]);
        }
        const double overallDb = toDb (overall);

        for (std::size_t b = 0; b < 3; ++b)
        {
            const double S = toDb (slowPeak[b]);
            const double F = toDb (fastPeak[b]);
            double W = 0.7 * std::max (0.0, overallDb - 6.0 - S) + (S - F);
            if (W <= 0.0)
                W = 0.0;
            if (W > 30.0)
                W = std::max (0.0, (48.0 - W) * 30.0 / 18.0); // dips of 48 dB or more get no lift
            const double X = slowPeak[b] > levelFloor ? std::exp (std::numbers::ln10 * (0.6 * t * W / 20.0)) : 1.0;
            bandGain[b] += (X - bandGain[b]) * (X < bandGain[b] ? gainFall : gainRise);
            blockMaximum = std::max (blockMaximum, bandGain[b]);
        }

        const double mono = 0.5 * (bandsL[0] + bandsR[0]);
        double L = ((bandsL[0] - mono) * (1.0 - t) + mono) * bandGain[0];
        double R = ((bandsR[0] - mono) * (1.0 - t) + mono) * bandGain[0];
        for (std::size_t b = 1; b < 3; ++b)
        {
            L += bandsL[b] * bandGain[b];
            R += bandsR[b] * bandGain[b];
        }

        outputPeak = std::max (outputPeak * slowDecay, std::max (std::abs (L), std::abs (R)));
        if (outputPeak > levelFloor)
        {
            const double P = outputPeak;
            L += (std::tanh (1.6 * L / P) * P * inverseTanh16 - L) * (0.5 * t);
            R += (std::tanh (1.6 * R / P) * P * inverseTanh16 - R) * (0.5 * t);
        }

        const double k = std::min (t / 0.05, 1.0);
        left[j] = static_cast<float> ((L - xL) * k + xL);
        right[j] = static_cast<float> ((R - xR) * k + xR);
    }
    boostDb.store (static_cast<float> (20.0 * std::log10 (blockMaximum)), std::memory_order_relaxed);
}
} // namespace nq::dsp::dynamics
