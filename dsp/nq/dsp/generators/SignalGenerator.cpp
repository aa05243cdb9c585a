/*
 * Renders one mono test signal and copies it to both outputs. The selected type decides which
 * state moves: sine and sweep share the phase, while both noises draw from one generator. Level is
 * a linear factor applied to every type.
 */
#include "nq/dsp/generators/SignalGenerator.h"

#include "nq/dsp/generators/RandomUnit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::dsp::generators
{
namespace
{
constexpr float inverseSqrt3 = 0.5773503f; // RMS of uniform noise in −1..1
}

void SignalGenerator::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
}

void SignalGenerator::reset() noexcept
{
    phase = 0.0;
    sweepPosition = 0.0;
    b0 = b1 = b2 = b3 = b4 = b5 = b6 = 0.0f;
}

void SignalGenerator::setFrequencyHz (float hz) noexcept
{
    // The ceiling follows the rate at the time of the call, so prepare comes first; at 48000 Hz it
    // is 23520 Hz.
    frequency = std::min (std::max (static_cast<double> (hz), 1.0), 0.49 * sampleRate);
}

// -20 dB becomes a factor of 0.1.
void SignalGenerator::setLevelDb (float db) noexcept { level = std::pow (10.0f, db / 20.0f); }

void SignalGenerator::setSweepSeconds (float seconds) noexcept
{
    sweepDuration = std::max (static_cast<double> (seconds), 0.5);
}

float SignalGenerator::nextWhite() noexcept { return static_cast<float> (toBipolar24 (noise.next())); }

float SignalGenerator::nextSample() noexcept
{
    constexpr double twoPi = 2.0 * std::numbers::pi;
    float y = 0.0f;
    switch (type)
    {
        case Type::Sine:
            y = static_cast<float> (std::sin (twoPi * phase)) * level;
            phase += frequency / sampleRate;
            break;
        // Dividing by the RMS of the raw noise makes level the RMS of the output; level 0.1
        // therefore peaks near 0.173.
        case Type::White: y = nextWhite() * level / inverseSqrt3; break;
        case Type::Pink:
        {
            // Paul Kellet's refined pink-noise filter.
            const float w = nextWhite();
            b0 = 0.99886f * b0 + 0.0555179f * w;
            b1 = 0.99332f * b1 + 0.0750759f * w;
            b2 = 0.969f * b2 + 0.153852f * w;
            b3 = 0.8665f * b3 + 0.3104856f * w;
            b4 = 0.55f * b4 + 0.5329522f * w;
            b5 = -0.7616f * b5 - 0.016898f * w;
            y = (0.5362f * w + (b1 + b0 + b2 + b3 + b4 + b5 + b6)) * level * 0.341f / inverseSqrt3;
            // Set after y is formed, so this term reaches the sum one sample later.
            b6 = 0.115926f * w;
            break;
        }
        case Type::Sweep:
            y = static_cast<float> (std::sin (twoPi * phase)) * level;
            // Equal times cover equal frequency ratios: position 0 gives 20 Hz, 0.5 about 632 Hz.
            // The cap holds the top below half the rate when the rate is low.
            phase += std::min (0.49 * sampleRate, 20.0 * std::pow (1000.0, sweepPosition)) / sampleRate;
            sweepPosition += 1.0 / (sampleRate * sweepDuration);
            // Only the position restarts; the phase runs on, so the sine has no jump when the
            // frequency drops back.
            if (sweepPosition >= 1.0)
                sweepPosition = 0.0;
            break;
        default: break;
    }
    if (phase >= 1.0)
        phase -= std::floor (phase);
    return y;
}

void SignalGenerator::process (std::span<float> left, std::span<float> right) noexcept
{
    // The shorter span sets the length; samples beyond it in the longer one stay untouched.
    const std::size_t n = std::min (left.size(), right.size());
    for (std::size_t i = 0; i < n; ++i)
        left[i] = right[i] = nextSample();
}
} // namespace nq::dsp::generators
