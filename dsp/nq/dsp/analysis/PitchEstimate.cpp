#include "nq/dsp/analysis/PitchEstimate.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace nq::dsp::analysis
{
PitchEstimate estimatePitch(std::span<const float> x, double fs, double minHz, double maxHz, std::span<float> work,
                            float threshold) noexcept
{
    const std::size_t n = x.size();
    const std::size_t w = work.size();
    const auto minLag = std::max<std::size_t>(2, static_cast<std::size_t>(fs / maxHz));
    const std::size_t maxLag =
        std::min({ n / 2, static_cast<std::size_t>(fs / minHz) + 2, w < 2 ? std::size_t { 0 } : w - 2 });
    if (n == 0 || minLag + 1 >= maxLag)
        return {};

    float largest = 0.0f;
    for (const float s : x)
        largest = std::max(largest, std::abs(s));
    if (!(largest >= 0.0001f))
        return {};

    const std::size_t lastLag = maxLag + 1; // < w because maxLag <= w - 2
    for (std::size_t tau = 0; tau <= lastLag; ++tau)
    {
        float value = 0.0f;
        if (tau <= n - 1)
        {
            float r = 0.0f, m = 0.0f;
            for (std::size_t i = 0; i + tau < n; ++i)
            {
                r += x[i] * x[i + tau];
                m += x[i] * x[i] + x[i + tau] * x[i + tau];
            }
            value = m > 0.0f ? 2.0f * r / m : 0.0f;
        }
        work[tau] = value;
    }

    std::size_t k = maxLag;
    for (std::size_t tau = 1; tau <= maxLag; ++tau)
        if (work[tau] <= 0.0f)
        {
            k = tau;
            break;
        }
    const std::size_t start = std::max(minLag, k);
    if (start > maxLag)
        return {};

    const auto isKeyMaximum = [&](std::size_t tau) { return work[tau] > work[tau - 1] && work[tau] >= work[tau + 1]; };
    float highest = 0.0f;
    for (std::size_t tau = start; tau <= maxLag; ++tau)
        if (isKeyMaximum(tau))
            highest = std::max(highest, work[tau]);
    if (threshold > highest)
        return { 0.0f, highest };

    for (std::size_t tau = start; tau <= maxLag; ++tau)
    {
        if (!isKeyMaximum(tau) || work[tau] < 0.9f * highest)
            continue;
        const float a = work[tau - 1], b = work[tau], c = work[tau + 1];
        const float q = a - 2.0f * b + c;
        const float delta = q < 0.0f ? 0.5f * (a - c) / q : 0.0f;
        return { static_cast<float>(fs / (static_cast<double>(tau) + delta)), b };
    }
    return { 0.0f, highest };
}
} // namespace nq::dsp::analysis
