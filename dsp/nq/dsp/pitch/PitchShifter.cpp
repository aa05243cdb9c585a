/*
 * Shifts stereo audio in place by reading two moving taps from a delay line per channel. For each
 * chunk, process feeds the mono sum to the tracker, derives a grain length from the tracked pitch,
 * and glides towards it sample by sample while both channels share one tap phase. The setters
 * store limits and targets that the next chunk picks up.
 */
#include "nq/dsp/pitch/PitchShifter.h"

#include <algorithm>
#include <cmath>

namespace nq::dsp::pitch
{
void PitchShifter::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // The 0.12 s matches the longest grain that setGrainMs and chunkTarget allow; the extra
    // samples leave room beyond the deepest tap.
    for (auto& line : lines)
        line.prepare (static_cast<std::size_t> (0.12 * sampleRate) + 16);
    tracker.prepare (sampleRate);
    // One-pole coefficient with a 30 ms time constant, applied once per sample.
    grainSmoothing = static_cast<float> (1.0 - std::exp (-1.0 / (0.03 * sampleRate)));
    reset();
}

void PitchShifter::reset() noexcept
{
    tracker.reset();
    for (auto& line : lines)
        line.reset();
    grain = grainTarget;
    lastWet[0] = lastWet[1] = 0.0f;
    tapPhase = 0.0;
}

void PitchShifter::setSemitones (float semitones) noexcept
{
    ratio = std::pow (2.0f, std::clamp (semitones, -24.0f, 24.0f) / 12.0f);
}

void PitchShifter::setGrainMs (float ms) noexcept
{
    // The target is kept in samples, so this has to follow prepare, which sets the rate.
    grainTarget = std::clamp (ms, 20.0f, 120.0f) * 0.001f * static_cast<float> (sampleRate);
}

void PitchShifter::setFeedback (float value) noexcept { feedback = std::clamp (value, 0.0f, 0.9f); }
void PitchShifter::setMix (float value) noexcept { mix = std::clamp (value, 0.0f, 1.0f); }

float PitchShifter::chunkTarget() const noexcept
{
    const float f = tracker.getFrequencyHz();
    if (!(f > 0.0f))
        return grainTarget;
    const float period = static_cast<float> (sampleRate) / f;
    // With a 2880-sample target at 48 kHz and 110 Hz, the period is 436.4 samples; 6.6 rounds to 7
    // periods, or about 3055 samples.
    const float periods = std::round (grainTarget / period);
    const float target = periods > 1.0f ? periods * period : period;
    return std::min (target, 0.12f * static_cast<float> (sampleRate));
}

void PitchShifter::process (std::span<float> left, std::span<float> right) noexcept
{
    const std::size_t total = std::min (left.size(), right.size());
    const std::span<float> channels[2] = { left, right };
    for (std::size_t start = 0; start < total; start += chunkSize)
    {
        const std::size_t n = std::min (chunkSize, total - start);
        for (std::size_t i = 0; i < n; ++i)
            mono[i] = (left[start + i] + right[start + i]) * 0.5f;
        // The tracker must get the chunk before the loop below overwrites the input.
        tracker.process (std::span<const float> (mono.data(), n));
        const float target = chunkTarget();

        for (std::size_t i = start; i < start + n; ++i)
        {
            grain += (target - grain) * grainSmoothing;
            // At ratio 2 the phase falls by 1/grain per sample, so the delay shrinks one sample
            // per sample and the tap reads at double speed.
            const double increment = (1.0 - static_cast<double> (ratio)) / static_cast<double> (grain);
            for (std::size_t c = 0; c < 2; ++c)
            {
                const float x = channels[c][i];
                lines[c].push (feedback * lastWet[c] + x);
                float wet = 0.0f;
                for (const double offset : { 0.0, 0.5 })
                {
                    double p = tapPhase + offset;
                    p -= std::floor (p);
                    // The window is zero where the phase wraps and the delay jumps, which hides
                    // the jump; the two windows sum to 1, for example 0.5 and 0.5 at phase 0.25.
                    const auto window = static_cast<float> (1.0 - std::abs (2.0 * p - 1.0));
                    wet += lines[c].read (static_cast<float> (p) * grain + 1.0f) * window;
                }
                lastWet[c] = wet;
                channels[c][i] = (1.0f - mix) * x + mix * wet;
            }
            tapPhase += increment;
            tapPhase -= std::floor (tapPhase);
        }
    }
}
} // namespace nq::dsp::pitch
