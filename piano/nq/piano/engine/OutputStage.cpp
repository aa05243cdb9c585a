/*
 * Shapes the finished stereo signal in place: three tone bands, then an optional compressor, then
 * a smoothed volume. prepare() must run before process() so that the filters and the volume
 * smoothing match the sample rate. process() takes its settings anew with each block, redesigning
 * a band when its gain has moved. A final check of the whole block keeps non-finite values from
 * reaching the output or living on in the states.
 */
#include "nq/piano/engine/OutputStage.h"

#include "nq/piano/engine/FiniteSum.h"

#include "nq/dsp/filters/BiquadDesign.h"

#include <cmath>

namespace nq::piano
{
namespace
{
struct Band
{
    nq::dsp::filters::FilterType type;
    double frequency;
    double q;
};

// The order must match the gains array in updateBands(), which pairs the two by index.
constexpr Band layout[3] { { nq::dsp::filters::FilterType::lowShelf, 120.0, 0.7 },
                           { nq::dsp::filters::FilterType::peak, 900.0, 0.8 },
                           { nq::dsp::filters::FilterType::highShelf, 3500.0, 0.7 } };
} // namespace

void OutputStage::prepare (double rate)
{
    sampleRate = rate;
    compressor.prepare (rate);
    compressor.setKneeDb (6.0f);
    // No usable gain lies near 999 dB, so the next block redesigns all three bands at the new
    // rate.
    lastGain.fill (999.0f);
    // A time constant of 20 ms: at 48 kHz each sample closes about 0.1 % of the remaining distance
    // to the target.
    volumeCoefficient = (float)(1.0 - std::exp (-1.0 / (0.02 * rate)));
    reset();
}

void OutputStage::reset() noexcept
{
    for (auto& band : left)
        band.reset();
    for (auto& band : right)
        band.reset();
    compressor.reset();
    gainReductionDb.store (0.0f);
}

void OutputStage::updateBands (const Settings& settings) noexcept
{
    const float gains[3] { settings.eqLow, settings.eqMid, settings.eqHigh };
    for (std::size_t b = 0; b < 3; ++b)
    {
        // The comparison is with the last designed gain, not the last requested one, so slow moves
        // add up: steps of 0.004 dB from 0 trigger a redesign at 0.012.
        if (std::abs (gains[b] - lastGain[b]) < 0.01f)
            continue;
        lastGain[b] = gains[b];
        // A band within 0.05 dB of flat is skipped in process(), which saves its filtering.
        active[b] = std::abs (gains[b]) > 0.05f;
        const auto c = nq::dsp::filters::toFloat (
            nq::dsp::filters::designBiquad (layout[b].type, sampleRate, layout[b].frequency, layout[b].q, gains[b]));
        left[b].setCoefficients (c);
        right[b].setCoefficients (c);
    }
}

void OutputStage::process (juce::AudioBuffer<float>& buffer, int n, const Settings& settings) noexcept
{
    if (buffer.getNumChannels() < 2 || n < 1)
        return;
    n = std::min (n, buffer.getNumSamples());
    const std::span<float> l (buffer.getWritePointer (0), (std::size_t)n);
    const std::span<float> r (buffer.getWritePointer (1), (std::size_t)n);

    updateBands (settings);
    for (std::size_t b = 0; b < 3; ++b)
        if (active[b])
        {
            left[b].process (l);
            right[b].process (r);
        }

    if (settings.compOn)
    {
        if (!compressorWasOn)
            compressor.reset(); // no reduction carried over from an earlier on-period
        compressor.setThresholdDb (settings.compThreshold);
        compressor.setRatio (settings.compRatio);
        compressor.setAttackMs (settings.compAttack);
        compressor.setReleaseMs (settings.compRelease);
        compressor.setMakeupGainDb (settings.compMakeup);
        compressor.process (l, r);
        // Its level follower gone non-finite would hold the gain at nothing for good.
        if (!std::isfinite (compressor.getCurrentGainReductionDb()))
            compressor.reset();
        gainReductionDb.store (compressor.getCurrentGainReductionDb(), std::memory_order_relaxed);
    }
    else
        gainReductionDb.store (0.0f, std::memory_order_relaxed);
    compressorWasOn = settings.compOn;

    // Decibels to a linear factor, so -6 dB gives about 0.5. Both channels share the gliding
    // factor, which keeps the stereo balance.
    const float target = std::pow (10.0f, settings.volume / 20.0f);
    float factor = volumeFactor;
    for (std::size_t s = 0; s < (std::size_t)n; ++s)
    {
        factor += (target - factor) * volumeCoefficient;
        l[s] *= factor;
        r[s] *= factor;
    }
    volumeFactor = factor;

    // A band, the compressor or the volume gone non-finite would carry it on: all start again from rest.
    FiniteSum sum;
    sum.add (l.data(), (std::size_t)n);
    sum.add (r.data(), (std::size_t)n);
    if (!sum.isFinite())
    {
        reset();
        // reset() leaves the volume factor alone, and a non-finite one could never glide back, so
        // it is set straight to the target, or to 1 if the target itself is not finite.
        volumeFactor = std::isfinite (target) ? target : 1.0f;
        std::fill (l.begin(), l.end(), 0.0f);
        std::fill (r.begin(), r.end(), 0.0f);
    }
}
} // namespace nq::piano
