/*
 * Scores each lag by how well the frame matches its shifted self, 1 being a perfect match, and
 * turns the chosen peak into a frequency. The scores go into the caller's work buffer first; the
 * peak search then reads them in two passes, one for the highest peak and one for the first that
 * comes close to it. No state is kept between calls.
 */
#include "nq/dsp/analysis/PitchEstimate.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace nq::dsp::analysis
{
PitchEstimate estimatePitch (std::span<const float> x, double fs, double minHz, double maxHz, std::span<float> work,
                             float threshold) noexcept
{
    // The negated tests also turn away NaN arguments.
    if (!(fs > 0.0) || !(minHz > 0.0) || !(maxHz > 0.0))
        return {};
    const std::size_t n = x.size();
    const std::size_t w = work.size();
    const auto minLag = std::max<std::size_t> (2, static_cast<std::size_t> (fs / maxHz));
    // The two lags of slack let a peak at minHz have neighbours; w - 2 leaves room for the extra
    // value at maxLag + 1.
    const std::size_t maxLag =
        std::min ({ n / 2, static_cast<std::size_t> (fs / minHz) + 2, w < 2 ? std::size_t { 0 } : w - 2 });
    if (n == 0 || minLag + 1 >= maxLag)
        return {};

    float largest = 0.0f;
    for (const float s : x)
        largest = std::max (largest, std::abs (s));
    if (!(largest >= 0.0001f))
        return {};

    // The tracker runs this on the audio thread, so the sums are arranged for
    // speed: the energy term shrinks by two squares per lag, and the product
    // sum runs in eight independent lanes.
    const std::size_t lastLag = maxLag + 1; // < w because maxLag <= w - 2
    double energy = 0.0;
    for (const float s : x)
        energy += 2.0 * static_cast<double> (s) * s;
    for (std::size_t tau = 0; tau <= lastLag; ++tau)
    {
        float value = 0.0f;
        if (tau <= n - 1)
        {
            const std::size_t count = n - tau;
            const float* a = x.data();
            const float* b = x.data() + tau;
            float lanes[8] = {};
            std::size_t i = 0;
            for (; i + 8 <= count; i += 8)
                for (std::size_t k = 0; k < 8; ++k)
                    lanes[k] += a[i + k] * b[i + k];
            float r = ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3])) + ((lanes[4] + lanes[5]) + (lanes[6] + lanes[7]));
            for (; i < count; ++i)
                r += a[i] * b[i];
            const auto m = static_cast<float> (energy);
            value = m > 0.0f ? 2.0f * r / m : 0.0f;
            // Moving to the next lag drops the last sample of the unshifted part and the first of
            // the shifted one. With n = 4, going from lag 0 to 1 drops x[3] and x[0]. This must
            // follow the division, which needs the energy of the current lag.
            energy -= static_cast<double> (x[n - 1 - tau]) * x[n - 1 - tau] + static_cast<double> (x[tau]) * x[tau];
        }
        work[tau] = value;
    }

    // Skips the slope down from lag 0, where any signal matches itself. Without a crossing only
    // maxLag is left to test.
    std::size_t k = maxLag;
    for (std::size_t tau = 1; tau <= maxLag; ++tau)
        if (work[tau] <= 0.0f)
        {
            k = tau;
            break;
        }
    const std::size_t start = std::max (minLag, k);
    if (start > maxLag)
        return {};

    // The strict test on the left and the loose one on the right count a flat top once, at its
    // left edge.
    const auto isKeyMaximum = [&] (std::size_t tau) { return work[tau] > work[tau - 1] && work[tau] >= work[tau + 1]; };
    float highest = 0.0f;
    for (std::size_t tau = start; tau <= maxLag; ++tau)
        if (isKeyMaximum (tau))
            highest = std::max (highest, work[tau]);
    if (threshold > highest)
        return { 0.0f, highest };

    // With peaks of 0.93 at lag 100 and 0.97 at lag 200 the limit is 0.873, so lag 100 wins and
    // the result does not fall an octave.
    for (std::size_t tau = start; tau <= maxLag; ++tau)
    {
        if (!isKeyMaximum (tau) || work[tau] < 0.9f * highest)
            continue;
        const float a = work[tau - 1], b = work[tau], c = work[tau + 1];
        const float q = a - 2.0f * b + c;
        const float delta = q < 0.0f ? 0.5f * (a - c) / q : 0.0f;
        return { static_cast<float> (fs / (static_cast<double> (tau) + delta)), b };
    }
    return { 0.0f, highest };
}
} // namespace nq::dsp::analysis
