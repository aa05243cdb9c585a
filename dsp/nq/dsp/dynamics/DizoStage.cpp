#include "nq/dsp/dynamics/DizoStage.h"

#include "nq/dsp/core/PolynomialMath.h"
#include "nq/dsp/filters/BiquadDesign.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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

constexpr double decibelsPerNeper = 20.0 / std::numbers::ln10;

// The filters run on both channels at once: one SSE register holds a left/right pair.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
using Pair = double __attribute__ ((vector_size (16)));

// The band levels in dB: seven logs, three exps and two tanhs per sample made libm most of this stage's cost;
// the inline forms agree with it to 1e-10 dB.
[[gnu::always_inline]] inline double toDb (double level) noexcept
{
    return decibelsPerNeper * poly::log (std::max (level, levelFloor));
}
[[gnu::always_inline]] inline poly::Doubles toDb (poly::Doubles level) noexcept
{
    return decibelsPerNeper * poly::log (level < levelFloor ? levelFloor : level);
}
} // namespace

void DizoStage::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    using filters::FilterType;
    const auto lp1 = filters::designBiquad (FilterType::lowPass, sampleRate, lowCrossover, butterworthQ);
    const auto hp1 = filters::designBiquad (FilterType::highPass, sampleRate, lowCrossover, butterworthQ);
    const auto lp2 = filters::designBiquad (FilterType::lowPass, sampleRate, highCrossover, butterworthQ);
    const auto hp2 = filters::designBiquad (FilterType::highPass, sampleRate, highCrossover, butterworthQ);
    design = { lp1, lp1, hp1, hp1, lp2, lp2, hp2, hp2, lp2, lp2, hp2, hp2 };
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
    state1 = {};
    state2 = {};
    fastPeak = {};
    slowPeak = {};
    bandGain = { 1.0, 1.0, 1.0 };
    outputPeak = 0.0;
    idle = true;
    boostDb.store (0.0f, std::memory_order_relaxed);
}

void DizoStage::setAmount (float newAmount) noexcept { amount = std::clamp (newAmount, 0.0f, 1.0f); }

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

    // Local copies: the samples could alias the members, which would force a reload per sample.
    const auto c = design;
    std::array<Pair, sectionCount> s1, s2;
    for (std::size_t i = 0; i < sectionCount; ++i)
    {
        s1[i] = Pair { state1[i][0], state1[i][1] };
        s2[i] = Pair { state2[i][0], state2[i][1] };
    }
    // Transposed direct form II, the operations of Biquad::processSample in its order, on both channels.
    const auto section = [&c, &s1, &s2] (std::size_t i, Pair x) noexcept
    {
        const Pair y = c[i].b0 * x + s1[i];
        s1[i] = c[i].b1 * x - c[i].a1 * y + s2[i];
        s2[i] = c[i].b2 * x - c[i].a2 * y;
        return y;
    };

    // In chunks of passes that each carry little from one sample to the next, so the processor overlaps the
    // samples' long chains (filters, logs, exps, tanh) instead of waiting on one after the other.
    constexpr std::size_t chunk = 32;
    std::array<double, chunk> amounts {};
    std::array<std::array<Pair, 3>, chunk> bands;
    // Band by band, so two samples' levels load as one vector; after an odd chunk's last sample the second lane
    // works on an earlier (finite) level whose result goes unused.
    std::array<std::array<double, chunk>, 3> slowLevels {}, fastLevels {}, gains {};
    std::array<Pair, chunk> sums;
    std::array<double, chunk> peaks;
    for (std::size_t start = 0; start < n; start += chunk)
    {
        const std::size_t m = std::min (chunk, n - start);
        for (std::size_t j = 0; j < m; ++j)
        {
            const double target = amount;
            if (smoothedAmount < target)
                smoothedAmount = std::min (target, smoothedAmount + amountStep);
            else
                smoothedAmount = std::max (target, smoothedAmount - amountStep);
            amounts[j] = smoothedAmount;

            const Pair x { left[start + j], right[start + j] };
            const Pair lowPart = section (1, section (0, x));
            const Pair highPart = section (3, section (2, x));
            // The low band passes the 2.2 kHz all-pass (LP + HP) so its phase matches the others.
            bands[j] = { section (5, section (4, lowPart)) + section (7, section (6, lowPart)),
                         section (9, section (8, highPart)), section (11, section (10, highPart)) };
            for (std::size_t b = 0; b < 3; ++b)
            {
                const double p = std::max (std::abs (bands[j][b][0]), std::abs (bands[j][b][1]));
                fastPeak[b] = std::max (fastPeak[b] * fastDecay[b], p);
                slowPeak[b] = std::max (slowPeak[b] * slowDecay, fastPeak[b]);
                slowLevels[b][j] = slowPeak[b];
                fastLevels[b][j] = fastPeak[b];
            }
        }

        // Two samples at a time: the same operations as one sample's, lane by lane.
        for (std::size_t j = 0; j < m; j += 2)
        {
            const auto load = [j] (const std::array<double, chunk>& levels) noexcept
            {
                poly::Doubles v;
                std::memcpy (&v, levels.data() + j, sizeof (v));
                return v;
            };
            std::array<poly::Doubles, 3> slowDb;
            poly::Doubles overallDb = poly::Doubles {} + toDb (0.0);
            for (std::size_t b = 0; b < 3; ++b)
            {
                slowDb[b] = toDb (load (slowLevels[b]));
                overallDb =
                    overallDb < slowDb[b] ? slowDb[b] : overallDb; // the dB of the largest level: log keeps the order
            }
            poly::Doubles t;
            std::memcpy (&t, amounts.data() + j, sizeof (t));
            for (std::size_t b = 0; b < 3; ++b)
            {
                const poly::Doubles S = slowDb[b];
                const poly::Doubles F = toDb (load (fastLevels[b]));
                const poly::Doubles below = overallDb - 6.0 - S;
                poly::Doubles W = 0.7 * (0.0 < below ? below : 0.0) + (S - F);
                W = W <= 0.0 ? 0.0 : W;
                const poly::Doubles folded = (48.0 - W) * (30.0 / 18.0); // dips of 48 dB or more get no lift
                W = W > 30.0 ? (0.0 < folded ? folded : 0.0) : W;
                const poly::Doubles X = poly::exp (std::numbers::ln10 * (t * W * (0.6 / 20.0)));
                const poly::Doubles gain = load (slowLevels[b]) > levelFloor ? X : 1.0;
                std::memcpy (gains[b].data() + j, &gain, sizeof (gain));
            }
        }

        for (std::size_t j = 0; j < m; ++j)
        {
            for (std::size_t b = 0; b < 3; ++b)
            {
                const double X = gains[b][j];
                bandGain[b] += (X - bandGain[b]) * (X < bandGain[b] ? gainFall : gainRise);
                blockMaximum = std::max (blockMaximum, bandGain[b]);
            }
            const double t = amounts[j];
            const auto& band = bands[j];
            const double mono = 0.5 * (band[0][0] + band[0][1]);
            double L = ((band[0][0] - mono) * (1.0 - t) + mono) * bandGain[0];
            double R = ((band[0][1] - mono) * (1.0 - t) + mono) * bandGain[0];
            for (std::size_t b = 1; b < 3; ++b)
            {
                L += band[b][0] * bandGain[b];
                R += band[b][1] * bandGain[b];
            }
            outputPeak = std::max (outputPeak * slowDecay, std::max (std::abs (L), std::abs (R)));
            sums[j] = Pair { L, R };
            peaks[j] = outputPeak;
        }

        for (std::size_t j = 0; j < m; ++j)
        {
            const double t = amounts[j];
            Pair y = sums[j];
            if (peaks[j] > levelFloor)
            {
                const double P = peaks[j];
                y += (poly::tanh (1.6 * y / P) * P * inverseTanh16 - y) * (0.5 * t);
            }
            const Pair x { left[start + j], right[start + j] };
            const double k = std::min (t / 0.05, 1.0);
            const Pair out = (y - x) * k + x;
            left[start + j] = static_cast<float> (out[0]);
            right[start + j] = static_cast<float> (out[1]);
        }
    }

    for (std::size_t i = 0; i < sectionCount; ++i)
    {
        state1[i] = { s1[i][0], s1[i][1] };
        state2[i] = { s2[i][0], s2[i][1] };
    }
    boostDb.store (static_cast<float> (20.0 * std::log10 (blockMaximum)), std::memory_order_relaxed);
}
#pragma GCC diagnostic pop
} // namespace nq::dsp::dynamics
