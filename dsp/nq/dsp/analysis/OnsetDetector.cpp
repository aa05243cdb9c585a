/*
 * Finds onset times in seconds by comparing short-time levels with the level just before them. The
 * signal becomes overlapping frames in dB, each frame's rise above its baseline becomes the
 * novelty, and local maxima over a threshold are walked back to the start of the attack. Input
 * that is too short, or a sample rate that is not positive, gives an empty list.
 */
#include "nq/dsp/analysis/OnsetDetector.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace nq::dsp::analysis
{
namespace
{
constexpr float floorDb = -70.0f;
constexpr std::size_t baselineFrames = 7;
constexpr std::size_t peakReach = 37;
constexpr double minimumSpacing = 0.05;
} // namespace

std::vector<double> detectOnsets (std::span<const float> x, double sampleRate, float sensitivity)
{
    std::vector<double> onsets;
    if (!(sampleRate > 0.0))
        return onsets;
    // At 48 kHz the window w is 240 samples and the hop h is 63.
    const std::size_t w = std::max<std::size_t> (16, static_cast<std::size_t> (0.005 * sampleRate));
    if (x.size() < 2 * w)
        return onsets;
    const std::size_t h = std::max<std::size_t> (4, static_cast<std::size_t> (0.00133 * sampleRate));
    const std::size_t frames = (x.size() - w) / h;
    if (frames == 0)
        return onsets;

    std::vector<float> level (frames);
    for (std::size_t j = 0; j < frames; ++j)
    {
        double sum = 0.0;
        // Measures differences between neighbouring samples, which favours the high frequencies of
        // an attack over steady bass. The 1.0e-12 makes silence -120 dB instead of minus infinity.
        for (std::size_t k = j * h + 1; k < j * h + w; ++k)
        {
            const double d = static_cast<double> (x[k]) - static_cast<double> (x[k - 1]);
            sum += d * d;
        }
        level[j] = static_cast<float> (10.0 * std::log10 (1.0e-12 + sum / static_cast<double> (w)));
    }

    // With w = 240 and h = 63, back is 3 and the baseline takes frames j - 10 to j - 4. Their
    // windows end before frame j starts, so the attack cannot raise its own baseline.
    const std::size_t back = std::max<std::size_t> (1, w / h);
    const std::size_t first = back + baselineFrames;
    if (first >= frames)
        return onsets;
    std::vector<float> novelty (frames, 0.0f);
    std::vector<float> baseline (frames, 0.0f);
    for (std::size_t j = first; j < frames; ++j)
    {
        float sum = 0.0f;
        // Clamping to the floor measures a hit after silence from -70 dB, not from -120.
        for (std::size_t i = j - back - baselineFrames; i < j - back; ++i)
            sum += std::max (level[i], floorDb);
        baseline[j] = sum / static_cast<float> (baselineFrames);
        if (level[j] > floorDb && level[j] > baseline[j])
            novelty[j] = level[j] - baseline[j];
    }

    const float s = std::clamp (sensitivity, 0.0f, 1.0f);
    // Sensitivity 0 asks for a 12 dB rise, 0.5 for 7.5 dB and 1 for 3 dB.
    const float threshold = 12.0f - 9.0f * s;
    for (std::size_t j = first; j < frames; ++j)
    {
        const float v = novelty[j];
        if (!(v >= threshold))
            continue;
        const std::size_t lo = j >= peakReach ? j - peakReach : 0;
        const std::size_t hi = std::min (j + peakReach, frames - 1);
        bool isPeak = true;
        // Strict before the frame and not strict after it, so the first of several equal peaks
        // wins.
        for (std::size_t i = lo; i < j && isPeak; ++i)
            isPeak = novelty[i] < v;
        for (std::size_t i = j + 1; i <= hi && isPeak; ++i)
            isPeak = novelty[i] <= v;
        if (!isPeak)
            continue;
        // Walk back to where the attack leaves the baseline of this frame.
        const float base = level[j] - v;
        std::size_t o = j;
        while (o > lo && level[o - 1] > base + 3.0f)
            --o;
        const double t = static_cast<double> (o * h + w) / sampleRate - 0.00133;
        // Spacing counts from the last onset kept, so the earlier of two close ones stays.
        if (!onsets.empty() && t - onsets.back() < minimumSpacing)
            continue;
        onsets.push_back (std::max (t, 0.0));
    }
    return onsets;
}
} // namespace nq::dsp::analysis
