/*
 * Runs a continuous signal through a low-pass, keeps one sample in 2, 4 or 8 in a ring and
 * regularly has estimatePitch judge the whole ring. prepare must come before process, which does
 * nothing while the ring is empty. Filter state, phase and ring carry over between calls, so block
 * sizes do not matter, and the getters hold the last result until the next analysis.
 */
#include "nq/dsp/analysis/PitchTracker.h"

#include "nq/dsp/analysis/PitchEstimate.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::dsp::analysis
{
namespace
{
constexpr double lowestHz = 27.0;
constexpr double highestHz = 2000.0;
constexpr float clarityThreshold = 0.8f;
// Highest analysis rate at which 27 Hz (plus the two lags of slack) still fits
// half of the 2048-sample window: (1024 − 2) × 27.
constexpr double highestAnalysisRate = 27594.0;

int decimationFor (double sampleRate)
{
    // 48 kHz passes at 2, 96 kHz at 4; 192 kHz falls through to 8, and all three give 24 kHz.
    for (const int d : { 2, 4 })
        if (sampleRate / d <= highestAnalysisRate)
            return d;
    return 8;
}
} // namespace

void PitchTracker::prepare (double sampleRate)
{
    decimation = decimationFor (sampleRate);
    analysisRate = sampleRate / decimation;
    // The 5 kHz corner applies from 25 kHz upwards; below that it follows the rate, staying under
    // the Nyquist limit of the halved rate.
    const double fc = std::min (0.2 * sampleRate, 5000.0);
    const double w = 2.0 * std::numbers::pi * fc / sampleRate;
    const double c = std::cos (w);
    const double alpha = std::sin (w) / 1.414;
    const auto edge = static_cast<float> (0.5 * (1.0 - c) / (1.0 + alpha));
    lowPass.setCoefficients ({ edge, static_cast<float> ((1.0 - c) / (1.0 + alpha)), edge,
                               static_cast<float> (-2.0 * c / (1.0 + alpha)),
                               static_cast<float> ((1.0 - alpha) / (1.0 + alpha)) });
    ring.assign (ringSize, 0.0f);
    window.assign (ringSize, 0.0f);
    // estimatePitch wants its longest lag, which includes two of slack, plus two more entries; the
    // 8 covers both.
    work.assign (static_cast<std::size_t> (analysisRate / lowestHz) + 8, 0.0f);
    reset();
}

void PitchTracker::reset() noexcept
{
    lowPass.reset();
    std::fill (ring.begin(), ring.end(), 0.0f);
    phase = 0;
    writeIndex = 0;
    hop = 0;
    frequency = 0.0f;
    clarity = 0.0f;
}

void PitchTracker::process (std::span<const float> samples) noexcept
{
    if (ring.empty())
        return;
    for (const float x : samples)
    {
        // The filter has to see the dropped samples too, or its state would belong to another
        // rate.
        const float y = lowPass.processSample (x);
        const bool keep = phase == 0;
        phase = phase + 1 == decimation ? 0 : phase + 1;
        if (!keep)
            continue;
        ring[writeIndex] = y;
        writeIndex = (writeIndex + 1) % ringSize;
        // The first analysis comes after 512 kept samples, with the rest of the ring still zero.
        if (++hop == hopSize)
        {
            hop = 0;
            analyse();
        }
    }
}

void PitchTracker::analyse() noexcept
{
    if (ring.empty())
        return;
    // writeIndex is the next slot to be overwritten, hence the oldest sample.
    for (std::size_t k = 0; k < ringSize; ++k)
        window[k] = ring[(writeIndex + k) % ringSize];
    const auto result = estimatePitch (window, analysisRate, lowestHz, highestHz, work, clarityThreshold);
    frequency = result.frequencyHz;
    clarity = result.clarity;
}
} // namespace nq::dsp::analysis
