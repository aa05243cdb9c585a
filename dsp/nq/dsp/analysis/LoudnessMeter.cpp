/*
 * Filters each channel through a shelf and a high-pass, sums the squares of both and closes a
 * block every 100 ms. Each block's mean power enters a ring, which the momentary and short-term
 * readings average. From the fourth block on, the mean of the newest four also enters a histogram,
 * from which the integrated loudness is gated on demand. prepare must run before process, since it
 * sets the filter coefficients and the block length.
 */
#include "nq/dsp/analysis/LoudnessMeter.h"

#include <algorithm>
#include <cmath>

namespace nq::dsp::analysis
{
namespace
{
double toLufs (double power) { return 10.0 * std::log10 (power) - 0.691; }
} // namespace

void LoudnessMeter::prepare (double sampleRate) noexcept
{
    // Pre-filter shelf of BS.1770, re-derived for the rate by the bilinear transform.
    {
        const double vh = 1.5848647011308556, vb = 1.2587209302325617, q = 0.7071752369554196;
        // Only k depends on the sample rate. Dividing by a0 scales the leading feedback
        // coefficient to 1, which is why it is not passed.
        const double k = std::tan (5284.078578647628 / sampleRate);
        const double a0 = 1.0 + k / q + k * k;
        const filters::BiquadCoefficients<double> shelf { (vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0,
                                                          (vh - vb * k / q + k * k) / a0, 2.0 * (k * k - 1.0) / a0,
                                                          (1.0 - k / q + k * k) / a0 };
        shelfLeft.setCoefficients (shelf);
        shelfRight.setCoefficients (shelf);
    }
    // RLB high-pass; its numerator stays unnormalised like the reference filter.
    {
        const double q = 0.5003270373238773;
        const double k = std::tan (119.8061151453059 / sampleRate);
        const double a0 = 1.0 + k / q + k * k;
        const filters::BiquadCoefficients<double> highPass { 1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0,
                                                             (1.0 - k / q + k * k) / a0 };
        highPassLeft.setCoefficients (highPass);
        highPassRight.setCoefficients (highPass);
    }
    // 48 kHz gives 4800 samples; the minimum of 1 keeps the division in finishBlock valid.
    blockLength = std::max<std::size_t> (1, static_cast<std::size_t> (std::llround (0.1 * sampleRate)));
    reset();
}

void LoudnessMeter::reset() noexcept
{
    for (auto* s : { &shelfLeft, &shelfRight, &highPassLeft, &highPassRight })
        s->reset();
    peakLeft.reset();
    peakRight.reset();
    samplesInBlock = 0;
    sumOfSquares = 0.0;
    blockPowers.fill (0.0);
    ringIndex = 0;
    blocksCompleted = 0;
    histogramPower.fill (0.0);
    histogramCount.fill (0);
    truePeak = 0.0f;
}

void LoudnessMeter::process (std::span<const float> left, std::span<const float> right) noexcept
{
    // Surplus samples of the longer channel are ignored.
    const std::size_t n = std::min (left.size(), right.size());
    for (std::size_t i = 0; i < n; ++i)
    {
        truePeak = std::max ({ truePeak, peakLeft.processSample (left[i]), peakRight.processSample (right[i]) });
        const double yl = highPassLeft.processSample (shelfLeft.processSample (left[i]));
        const double yr = highPassRight.processSample (shelfRight.processSample (right[i]));
        sumOfSquares += yl * yl + yr * yr;
        if (++samplesInBlock >= blockLength)
            finishBlock();
    }
}

void LoudnessMeter::finishBlock() noexcept
{
    blockPowers[ringIndex] = sumOfSquares / static_cast<double> (blockLength);
    sumOfSquares = 0.0;
    samplesInBlock = 0;
    // ringIndex now names the next slot to write, so the newest block sits one before it.
    ringIndex = (ringIndex + 1) % ringSize;
    ++blocksCompleted;
    if (blocksCompleted < 4)
        return;
    double p = 0.0;
    // ringSize is added before subtracting because the indices are unsigned: ringIndex 1 and i = 3
    // give slot 28.
    for (std::size_t i = 1; i <= 4; ++i)
        p += blockPowers[(ringIndex + ringSize - i) % ringSize];
    p /= 4.0;
    // Keeps silence and NaN away from the logarithm and out of the histogram.
    if (!(p > 0.0))
        return;
    const double l = toLufs (p);
    if (l < -70.0)
        return;
    // -23.04 LUFS gives 46.96 / 0.1, so bin 469. Anything above the range lands in the last bin.
    const auto bin = std::min<std::size_t> (bins - 1, static_cast<std::size_t> ((l + 70.0) / 0.1));
    // Summing the true powers keeps the later mean free of rounding to bin centres; only the gate
    // works in 0.1 LU steps.
    histogramPower[bin] += p;
    ++histogramCount[bin];
}

float LoudnessMeter::loudnessOfLast (std::size_t blocks) const noexcept
{
    // Early on, the mean covers just the blocks completed so far, not the full window.
    const std::size_t m = std::min ({ blocks, blocksCompleted, ringSize });
    if (m == 0)
        return -100.0f;
    double sum = 0.0;
    for (std::size_t i = 1; i <= m; ++i)
        sum += blockPowers[(ringIndex + ringSize - i) % ringSize];
    const double mean = sum / static_cast<double> (m);
    if (!(mean > 0.0))
        return -100.0f;
    return static_cast<float> (std::max (toLufs (mean), -100.0));
}

float LoudnessMeter::getIntegratedLufs() const noexcept
{
    double totalPower = 0.0;
    std::size_t totalCount = 0;
    for (std::size_t b = 0; b < bins; ++b)
    {
        totalPower += histogramPower[b];
        totalCount += histogramCount[b];
    }
    if (totalCount == 0)
        return -100.0f;
    const double mean = totalPower / static_cast<double> (totalCount);
    std::size_t first = 0;
    if (mean > 0.0)
    {
        // The relative gate lies 10 LU below the mean of everything that passed the absolute gate
        // at -70.
        const double threshold = toLufs (mean) - 10.0;
        if (threshold > -70.0)
        {
            // The bin holding the threshold counts in full: a mean of -19.95 gives -29.95 and
            // first = 400.
            first = static_cast<std::size_t> ((threshold + 70.0) / 0.1);
            if (first > bins - 1)
                return -100.0f;
        }
    }
    double power = 0.0;
    std::size_t count = 0;
    for (std::size_t b = first; b < bins; ++b)
    {
        power += histogramPower[b];
        count += histogramCount[b];
    }
    if (count == 0 || !(power > 0.0))
        return -100.0f;
    return static_cast<float> (toLufs (power / static_cast<double> (count)));
}

float LoudnessMeter::getTruePeakDb() const noexcept
{
    return truePeak > 0.0f ? 20.0f * std::log10 (truePeak) : -100.0f;
}
} // namespace nq::dsp::analysis
