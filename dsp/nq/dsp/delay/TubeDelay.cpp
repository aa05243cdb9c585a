/*
 * Produces a wet stereo echo whose repeats pass through a high-pass, a low-pass and a tube stage
 * before re-entering the delay line. Settings become a target delay in samples, which process()
 * glides towards while two sines per channel sway the read position. Both channels share the glide
 * but keep their own line, filters and phases. prepare() must run before audio, since it sizes the
 * lines and computes the glide coefficient.
 */
#include "nq/dsp/delay/TubeDelay.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::dsp::delay
{
namespace
{
constexpr double wowHz[2] = { 0.7, 0.749 };
constexpr double flutterHz[2] = { 6.1, 6.527 };
} // namespace

void TubeDelay::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    for (auto& c : channels)
    {
        // The longest read is 4 s plus a sway of at most 2 * (1.5 + 0.25) ms = 3.5 ms, which 4.01
        // s covers.
        c.line.prepare (static_cast<std::size_t> (4.01 * sampleRate) + 8);
        c.highPass.sampleRate = sampleRate;
        c.highPass.mode = filters::OnePole::highPass;
        c.highPass.setCutoff (150.0);
        c.lowPass.sampleRate = sampleRate;
        c.lowPass.mode = filters::OnePole::lowPass;
        c.lowPass.setCutoff (settings.toneHz);
        c.tube.prepare (sampleRate);
    }
    smoothing = static_cast<float> (1.0 - std::exp (-1.0 / (0.05 * sampleRate)));
    // The target delay is counted in samples, so it is worked out again at the new rate.
    setSettings (settings);
    reset();
}

void TubeDelay::reset() noexcept
{
    snap = true;
    for (auto& c : channels)
    {
        c.line.reset();
        c.highPass.reset();
        c.lowPass.reset();
        c.tube.reset();
        c.wowPhase = 0.0;
        c.flutterPhase = 0.0;
    }
}

void TubeDelay::setSettings (const Settings& s) noexcept
{
    settings = s;
    settings.feedback = std::clamp (settings.feedback, 0.0f, 1.1f);
    settings.wowFlutter = std::clamp (settings.wowFlutter, 0.0f, 1.0f);
    const auto samples = static_cast<float> (static_cast<double> (settings.delaySeconds) * sampleRate);
    // The comparison is also false for NaN, which therefore gives one sample.
    targetDelay = std::min (samples >= 1.0f ? samples : 1.0f, static_cast<float> (4.0 * sampleRate));
    makeupDivisor = std::pow (10.0f, settings.driveDb / 20.0f);
    for (auto& c : channels)
    {
        c.lowPass.setCutoff (settings.toneHz);
        c.tube.setDriveDb (settings.driveDb);
    }
}

void TubeDelay::process (std::span<const float> inLeft, std::span<const float> inRight, std::span<float> outLeft,
                         std::span<float> outRight) noexcept
{
    constexpr double twoPi = 2.0 * std::numbers::pi;
    if (snap)
    {
        smoothedDelay = targetDelay;
        snap = false;
    }
    const std::size_t n = std::min ({ inLeft.size(), inRight.size(), outLeft.size(), outRight.size() });
    const float amount = settings.wowFlutter;
    const float wowDepth = static_cast<float> (0.0015 * sampleRate) * amount;
    const float flutterDepth = static_cast<float> (0.00025 * sampleRate) * amount;
    const std::span<const float> inputs[2] = { inLeft, inRight };
    const std::span<float> outputs[2] = { outLeft, outRight };

    for (std::size_t i = 0; i < n; ++i)
    {
        smoothedDelay += (targetDelay - smoothedDelay) * smoothing;
        for (std::size_t c = 0; c < 2; ++c)
        {
            auto& ch = channels[c];
            float delay = smoothedDelay;
            if (amount > 0.0f)
            {
                // Adding 1 keeps each sine within 0..2, so the sway only lengthens the delay and
                // cannot pull it below one sample.
                delay += (static_cast<float> (std::sin (ch.wowPhase)) + 1.0f) * wowDepth +
                         (static_cast<float> (std::sin (ch.flutterPhase)) + 1.0f) * flutterDepth;
                ch.wowPhase = std::fmod (ch.wowPhase + twoPi * wowHz[c] / sampleRate, twoPi);
                ch.flutterPhase = std::fmod (ch.flutterPhase + twoPi * flutterHz[c] / sampleRate, twoPi);
            }
            const float y =
                ch.tube.processSample (ch.lowPass.processSample (ch.highPass.processSample (ch.line.read (delay))));
            // Dividing before the feedback tap gives the loop and the output the same scaled
            // sample; 6 dB of drive divides by about 2.
            const float out = y / makeupDivisor;
            const float in = inputs[c][i];
            ch.line.push (out * settings.feedback + in);
            outputs[c][i] = out;
        }
    }
}
} // namespace nq::dsp::delay
