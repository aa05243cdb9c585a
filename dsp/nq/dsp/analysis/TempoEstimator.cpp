/*
 * Turns a clip into a curve of loudness rises, one value per frame, and finds the lag at which
 * that curve best repeats. The curve is smoothed and freed of its mean before the correlation.
 * Weighted scores choose the lag, while the unweighted one decides whether the beat is strong
 * enough to report. Nothing is kept between calls.
 */
#include "nq/dsp/analysis/TempoEstimator.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace nq::dsp::analysis
{
namespace
{
constexpr std::size_t frameSize = 512;
} // namespace

std::optional<double> TempoEstimator::estimate (std::span<const float> x, double sampleRate)
{
    if (!(sampleRate > 0.0) || 4.0 * sampleRate > static_cast<double> (x.size()))
        return std::nullopt;
    const std::size_t frames = x.size() / frameSize;
    if (frames == 0)
        return std::nullopt;

    std::vector<double> rise (frames, 0.0);
    double previous = 0.0;
    for (std::size_t j = 0; j < frames; ++j)
    {
        double sum = 0.0;
        for (std::size_t i = j * frameSize; i < (j + 1) * frameSize; ++i)
            sum += static_cast<double> (x[i]) * x[i];
        // The small floor keeps the logarithm finite in digital silence. Differences of logarithms
        // measure ratios, so a quiet clip gives nearly the same curve as a loud one.
        const double logEnergy = std::log (1.0e-9 + sum / static_cast<double> (frameSize));
        if (j > 0)
            rise[j] = std::max (0.0, logEnergy - previous);
        previous = logEnergy;
    }

    // A triangle summing to 1, so that beats falling between frames still overlap; frames beyond
    // the ends count as 0.
    constexpr double kernel[5] = { 1.0 / 9.0, 2.0 / 9.0, 1.0 / 3.0, 2.0 / 9.0, 1.0 / 9.0 };
    std::vector<double> s (frames, 0.0);
    double mean = 0.0;
    for (std::size_t j = 0; j < frames; ++j)
    {
        double v = 0.0;
        for (int t = -2; t <= 2; ++t)
        {
            const auto i = static_cast<long long> (j) + t;
            if (i >= 0 && i < static_cast<long long> (frames))
                v += kernel[t + 2] * rise[static_cast<std::size_t> (i)];
        }
        s[j] = v;
        mean += v;
    }
    mean /= static_cast<double> (frames);
    // A constant offset would otherwise add to the correlation at every lag and hide the peaks.
    for (auto& v : s)
        v -= mean;

    const double framesPerMinute = sampleRate * (1.0 / static_cast<double> (frameSize)) * 60.0;
    // At 48 kHz there are 5625 frames per minute, which gives lags 28 to 94.
    const auto minLag = static_cast<std::size_t> (std::floor (framesPerMinute / 200.0));
    const auto maxLag = static_cast<std::size_t> (std::ceil (framesPerMinute / 60.0));
    if (maxLag + 2 >= frames || minLag == 0)
        return std::nullopt;

    // One lag beyond maxLag is computed so that weighted[p + 1] exists when p is maxLag.
    std::vector<double> raw (maxLag + 2, 0.0);
    std::vector<double> weighted (maxLag + 2, 0.0);
    for (std::size_t k = minLag; k <= maxLag + 1; ++k)
    {
        double sum = 0.0;
        for (std::size_t i = 0; i + k < frames; ++i)
            sum += s[i] * s[i + k];
        // Longer lags have fewer pairs, so the mean is taken instead of the sum.
        raw[k] = sum / static_cast<double> (frames - k);
        // 60 BPM lies one octave below 120 and is scaled by 0.61.
        const double octaves = std::log2 ((framesPerMinute / static_cast<double> (k)) / 120.0);
        weighted[k] = raw[k] * std::exp (-0.5 * octaves * octaves);
    }

    std::size_t p = minLag;
    // On a tie the shorter lag, and so the faster tempo, stays.
    for (std::size_t k = minLag + 1; k <= maxLag; ++k)
        if (weighted[k] > weighted[p])
            p = k;

    double power = 0.0;
    for (const double v : s)
        power += v * v;
    power /= static_cast<double> (frames);
    // Uses the raw value so that a tempo far from 120 is not held to a stricter limit. A clip
    // without rises has zero power and ends here.
    if (!(power > 0.0) || raw[p] < 0.15 * power)
        return std::nullopt;

    // Only a peak that falls on both sides is refined: a lag still rising at
    // the edge of the range would otherwise be pushed beyond its neighbours.
    double lag = static_cast<double> (p);
    if (p > minLag && weighted[p + 1] <= weighted[p])
    {
        const double a = weighted[p - 1], b = weighted[p], c = weighted[p + 1];
        const double q = a - 2.0 * b + c;
        if (std::abs (q) > 1.0e-12)
            lag = static_cast<double> (p) + 0.5 * (a - c) / q;
    }
    return framesPerMinute / lag;
}
} // namespace nq::dsp::analysis
