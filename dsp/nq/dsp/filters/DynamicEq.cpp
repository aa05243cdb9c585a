/*
 * Runs four peaking bands in series over a stereo pair and steers each band's gain from the level
 * in its own frequency region. For every sample an enabled band smooths the louder of its two
 * detector outputs, turns that into a gain on every sixteenth sample, and filters the sample in
 * place, so later bands detect on the output of earlier ones. prepare must come before process,
 * since both smoothing factors are 0 until then and the envelope would stay at 0.
 */
#include "nq/dsp/filters/DynamicEq.h"

#include "nq/dsp/filters/BiquadDesign.h"

#include <algorithm>
#include <cmath>

namespace nq::dsp::filters
{
namespace
{
double tunedFrequency (const DynamicEq::Band& band, double sampleRate) noexcept
{
    return std::min (0.45 * sampleRate, std::max (20.0, static_cast<double> (band.frequencyHz)));
}
} // namespace

void DynamicEq::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    // With this factor the envelope covers about 63 % of a step in 5 ms; at 48000 Hz it is about
    // 0.0042 per sample.
    attack = static_cast<float> (1.0 - std::exp (-1.0 / (0.005 * sampleRate)));
    release = static_cast<float> (1.0 - std::exp (-1.0 / (0.12 * sampleRate)));
    for (auto& b : bands)
        updateDetector (b);
    reset();
}

void DynamicEq::reset() noexcept
{
    for (auto& b : bands)
    {
        b.detectorLeft.reset();
        b.detectorRight.reset();
        b.peakLeft.reset();
        b.peakRight.reset();
        b.envelope = 0.0f;
        b.dynamicGainDb = 0.0f;
        b.computedGainDb = recompute;
    }
    counter = 0;
}

void DynamicEq::setBand (std::size_t index, const Band& band) noexcept
{
    auto& state = bands[std::min (index, numBands - 1)];
    if (state.band == band)
        return;
    state.band = band;
    // Peaks are redesigned only when the total gain moves, so a change of frequency or q alone
    // would go unheard without this marker. The detector is retuned at once, the peaks at the next
    // update.
    state.computedGainDb = recompute;
    updateDetector (state);
}

void DynamicEq::updateDetector (State& state) noexcept
{
    const double q = std::max (static_cast<double> (state.band.q), 0.1);
    const auto c =
        toFloat (designBiquad (FilterType::bandPass, sampleRate, tunedFrequency (state.band, sampleRate), q));
    state.detectorLeft.setCoefficients (c);
    state.detectorRight.setCoefficients (c);
}

void DynamicEq::updatePeak (State& state, float totalDb) noexcept
{
    const double q = std::max (static_cast<double> (state.band.q), 0.1);
    const auto c =
        toFloat (designBiquad (FilterType::peak, sampleRate, tunedFrequency (state.band, sampleRate), q, totalDb));
    state.peakLeft.setCoefficients (c);
    state.peakRight.setCoefficients (c);
}

void DynamicEq::process (std::span<float> left, std::span<float> right) noexcept
{
    const std::size_t n = std::min (left.size(), right.size());
    for (std::size_t j = 0; j < n; ++j)
    {
        // The counter runs 0, 15, 14 .. 0, which gives one update in 16 samples. It persists
        // between calls, so the spacing does not depend on the block size.
        const bool update = counter <= 0;
        counter = update ? 15 : counter - 1;
        for (auto& b : bands)
        {
            if (!b.band.enabled)
                continue;
            // One level drives both channels, so their gains stay equal and the stereo balance
            // holds.
            const float p = std::max (std::abs (b.detectorRight.processSample (right[j])),
                                      std::abs (b.detectorLeft.processSample (left[j])));
            b.envelope += (p - b.envelope) * (p > b.envelope ? attack : release);
            if (update)
            {
                // The floor of -120 dB keeps the logarithm finite in silence.
                const float level = 20.0f * std::log10 (std::max (1.0e-6f, b.envelope));
                // With a threshold of -24 and a level of -18, x is 0.5, so a range of -6 gives -3
                // dB.
                const float x = (level - b.band.thresholdDb) / 12.0f;
                b.dynamicGainDb = b.band.rangeDb * std::clamp (x, 0.0f, 1.0f);
                const float total = b.band.gainDb + b.dynamicGainDb;
                // Smaller moves keep the present coefficients and save the cost of a design.
                if (std::abs (total - b.computedGainDb) > 0.02f)
                {
                    b.computedGainDb = total;
                    updatePeak (b, total);
                }
            }
            left[j] = b.peakLeft.processSample (left[j]);
            right[j] = b.peakRight.processSample (right[j]);
        }
    }
}

float DynamicEq::getDynamicGainDb (std::size_t index) const noexcept
{
    return bands[std::min (index, numBands - 1)].dynamicGainDb;
}
} // namespace nq::dsp::filters
