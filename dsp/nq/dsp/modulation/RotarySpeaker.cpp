/*
 * Sums the input to mono, drives it through the tube stage, splits it into two bands and feeds one
 * delay line per rotor. Two microphones read each line at different rotor angles, which makes the
 * stereo image from a mono source. The setters for speed change targets only; process glides the
 * rates towards them and turns the phases. Call prepare before process, because it sizes the lines
 * and derives the glide coefficients.
 */
#include "nq/dsp/modulation/RotarySpeaker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace nq::dsp::modulation
{
void RotarySpeaker::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    splitter.prepare (sampleRate);
    const std::array<float, 1> crossover { 800.0f };
    splitter.setCrossovers (crossover);
    tube.prepare (sampleRate);
    // 200 samples at 48 kHz, while the longest read is 1.5 ms, or 72 samples.
    const auto length = static_cast<std::size_t> (0.004 * sampleRate) + 8;
    hornLine.prepare (length);
    drumLine.prepare (length);
    // One-pole glide: after 0.8 s the horn has covered about 63% of a speed change, so Slow to
    // Fast has reached roughly 4.5 Hz.
    hornCoefficient = 1.0 - std::exp (-1.0 / (0.8 * sampleRate));
    drumCoefficient = 1.0 - std::exp (-1.0 / (3.5 * sampleRate));
    reset();
}

void RotarySpeaker::reset() noexcept
{
    splitter.reset();
    tube.reset();
    hornLine.reset();
    drumLine.reset();
    hornPhase = drumPhase = 0.0;
    hornRate = hornTarget;
    drumRate = drumTarget;
}

void RotarySpeaker::setSpeed (Speed speed) noexcept
{
    switch (speed)
    {
        case Speed::Fast:
            hornTarget = 6.7;
            drumTarget = 5.7;
            break;
        case Speed::Slow:
            hornTarget = 0.8;
            drumTarget = 0.67;
            break;
        default:
            hornTarget = 0.0;
            drumTarget = 0.0;
            break;
    }
}

void RotarySpeaker::setDriveDb (float db) noexcept
{
    // Kept in step with the tube's own setting, because process divides by it: 20 dB gives 10, and
    // the tube's output is scaled down by 10.
    driveGain = std::pow (10.0f, db / 20.0f);
    tube.setDriveDb (db);
}

void RotarySpeaker::setDepth (float value) noexcept { depth = std::clamp (value, 0.0f, 1.0f); }
void RotarySpeaker::setBalance (float value) noexcept { balance = std::clamp (value, 0.0f, 1.0f); }
void RotarySpeaker::setWidth (float value) noexcept { width = std::clamp (value, 0.0f, 1.0f); }
void RotarySpeaker::setMix (float value) noexcept { mix = std::clamp (value, 0.0f, 1.0f); }

void RotarySpeaker::process (std::span<float> left, std::span<float> right) noexcept
{
    constexpr double twoPi = 2.0 * std::numbers::pi;
    const std::size_t n = std::min (left.size(), right.size());
    const auto baseDelay = static_cast<float> (0.001 * sampleRate);
    const auto hornSwing = static_cast<float> (0.0005 * sampleRate) * depth;
    const auto drumSwing = static_cast<float> (0.00015 * sampleRate) * depth;
    // Full level for both at 0.5; towards either end only the opposite rotor fades, so 0.25 gives
    // horn 0.5 and drum 1.
    const float hornGain = 2.0f * balance < 1.0f ? 2.0f * balance : 1.0f;
    const float drumGain = 2.0f * balance < 1.0f ? 1.0f : std::min (1.0f, 2.0f * (1.0f - balance));
    const double micOffset = width * 0.25;

    const auto rotor = [&] (const delay::FractionalDelayLine& line, double phase, float swing, float level)
    {
        const double angle = twoPi * phase;
        const auto s = static_cast<float> (std::sin (angle));
        const auto c = static_cast<float> (std::cos (angle));
        // The delay follows the sine and the level the cosine, so the level peaks as the delay
        // crosses its centre. At depth 1 and level 0.6 the gain runs from 1 down to 0.4 half a
        // turn later.
        return line.read (swing * s + baseDelay) * (1.0f - (0.5f - 0.5f * c) * level * depth);
    };

    for (std::size_t i = 0; i < n; ++i)
    {
        const float y = tube.processSample ((left[i] + right[i]) * 0.5f) / driveGain;
        const auto bands = splitter.processSample (y);
        drumLine.push (bands[0]);
        hornLine.push (bands[1]);

        const float wetLeft = rotor (hornLine, hornPhase, hornSwing, 0.6f) * hornGain +
                              rotor (drumLine, drumPhase, drumSwing, 0.35f) * drumGain;
        // The offset may carry the phase past 1; sine and cosine repeat, so it needs no wrap.
        const float wetRight = rotor (hornLine, hornPhase + micOffset, hornSwing, 0.6f) * hornGain +
                               rotor (drumLine, drumPhase + micOffset, drumSwing, 0.35f) * drumGain;
        left[i] = (1.0f - mix) * left[i] + mix * wetLeft;
        right[i] = (1.0f - mix) * right[i] + mix * wetRight;

        hornRate += (hornTarget - hornRate) * hornCoefficient;
        hornPhase += hornRate / sampleRate;
        if (hornPhase >= 1.0)
            hornPhase -= 1.0;
        drumRate += (drumTarget - drumRate) * drumCoefficient;
        drumPhase += drumRate / sampleRate;
        if (drumPhase >= 1.0)
            drumPhase -= 1.0;
    }
}
} // namespace nq::dsp::modulation
