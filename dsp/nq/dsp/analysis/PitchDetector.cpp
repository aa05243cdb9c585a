/*
 * Finds the period of a tone as the lag at which the signal differs least from its shifted self.
 * prepare fixes the lag range and sizes the buffer that detect works in, so detect returns nothing
 * before it. detect checks the level, normalises the differences, takes the first good dip and
 * passes its refined frequency to Pitch::fromFrequency.
 */
#include "nq/dsp/analysis/PitchDetector.h"

#include <algorithm>
#include <cmath>

namespace nq::dsp::analysis
{
Pitch Pitch::fromFrequency (float hz) noexcept
{
    const float m = 69.0f + 12.0f * std::log2 (hz / 440.0f);
    // 450 Hz gives m = 69.39, so note 69 and +38.9 cents.
    const auto note = static_cast<int> (std::round (m));
    return { hz, note, (m - static_cast<float> (note)) * 100.0f };
}

void PitchDetector::prepare (double newSampleRate, std::size_t newWindowSize, double lowestHz, double highestHz)
{
    sampleRate = newSampleRate;
    windowSize = newWindowSize;
    // With 2048 samples at 48 kHz, 40 Hz asks for 1200 lags and gets 1024.
    longestLag = std::min (static_cast<std::size_t> (sampleRate / lowestHz), windowSize / 2);
    shortestLag = std::max<std::size_t> (2, static_cast<std::size_t> (sampleRate / highestHz));
    difference.assign (longestLag + 1, 0.0f);
}

std::optional<Pitch> PitchDetector::detect (std::span<const float> x) noexcept
{
    // The differences reach window / 2 − 1 + longest lag, within one window.
    if (difference.empty() || windowSize < 2 || x.size() < windowSize || longestLag < 2)
        return std::nullopt;

    double squares = 0.0;
    for (const float s : x)
        squares += static_cast<double> (s) * s;
    // Negated so that a NaN level is rejected too.
    if (!(std::sqrt (squares / static_cast<double> (x.size())) >= minimumRms))
        return std::nullopt;

    const std::size_t half = windowSize / 2;
    for (std::size_t tau = 0; tau <= longestLag; ++tau)
    {
        double sum = 0.0;
        for (std::size_t i = 0; i < half; ++i)
        {
            const double d = static_cast<double> (x[i]) - x[i + tau];
            sum += d * d;
        }
        difference[tau] = static_cast<float> (sum);
    }
    // Cumulative mean normalisation, in place.
    difference[0] = 1.0f;
    double running = 0.0;
    for (std::size_t tau = 1; tau <= longestLag; ++tau)
    {
        // Equal differences come out as 1 at any signal level, so one threshold fits loud and
        // quiet input.
        running += difference[tau];
        difference[tau] =
            running > 0.0 ? static_cast<float> (static_cast<double> (tau) * difference[tau] / running) : 1.0f;
    }

    std::size_t tau = shortestLag;
    while (tau < longestLag && !(difference[tau] < threshold))
        ++tau;
    if (tau >= longestLag)
        return std::nullopt;
    // Descends to the bottom of this first dip and ignores later ones, since a dip at twice the
    // period would read an octave low. Staying below longestLag keeps tau + 1 readable.
    while (tau + 1 < longestLag && difference[tau + 1] < difference[tau])
        ++tau;

    double lag = static_cast<double> (tau);
    const double a = difference[tau - 1], b = difference[tau], c = difference[tau + 1];
    const double den = a - 2.0 * b + c;
    if (std::abs (den) > 1.0e-12)
        lag += 0.5 * (a - c) / den;
    return Pitch::fromFrequency (static_cast<float> (sampleRate / lag));
}
} // namespace nq::dsp::analysis
