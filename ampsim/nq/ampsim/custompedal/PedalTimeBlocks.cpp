// The pedal blocks that work in time: modulated delay, tremolo, phaser, delay line and reverb.
#include "nq/ampsim/custompedal/PedalBlocks.h"

namespace nq::ampsim::pedalblocks
{
void ModulatedDelayBlock::prepare (double rate, int)
{
    sampleRate = rate;
    line.prepare (longestDelay (rate));
    lfo.phase = 0.0f;
}

void ModulatedDelayBlock::reset() noexcept
{
    line.reset();
    lfo.phase = 0.0f;
}

void ModulatedDelayBlock::process (std::span<float> out, std::span<const float>) noexcept
{
    const int kind = choiceOf (values[0]);
    const auto d = (float)values[2];
    // Times are in milliseconds. With d = 0.5 the default kind sweeps from 12 to 15 ms, kind 1
    // from 1 to 2.5 ms with feedback, and kind 2 from 3 to 4.25 ms.
    float sweep = 6.0f * d, base = 12.0f, feedback = 0.0f, mix = (float)values[4];
    if (kind == 1)
    {
        sweep = 3.0f * d;
        base = 1.0f;
        feedback = (float)values[3];
    }
    else if (kind == 2)
    {
        sweep = 2.5f * d;
        base = 3.0f;
        // Only the delayed signal is heard here, so the moving delay bends the pitch instead of
        // beating against the dry sound.
        mix = 1.0f;
    }
    lfo.setRate (values[1], sampleRate);
    const auto perMs = (float)(0.001 * sampleRate);
    for (auto& x : out)
    {
        const float l = lfo.sine();
        lfo.advance();
        // The sine is shifted to 0..1 so the delay never drops below its base. At 48000, 12 to 15
        // ms is 576 to 720 samples.
        const float w = line.read (((l + 1.0f) * 0.5f * sweep + base) * perMs);
        // The push needs the dry x, so it comes before x is overwritten with the mix.
        line.push (x + w * feedback);
        x = w * mix + x * (1.0f - mix);
    }
}

void TremoloBlock::prepare (double rate, int)
{
    sampleRate = rate;
    lfo.phase = 0.0f;
}

void TremoloBlock::process (std::span<float> out, std::span<const float>) noexcept
{
    lfo.setRate (values[0], sampleRate);
    const auto depth = (float)values[1];
    const int wave = choiceOf (values[2]);
    for (auto& x : out)
    {
        const float p = lfo.phase;
        float m;
        // Each wave gives m in 0..1. The triangle is 0.5 at phase 0.25 and 1 at 0.5; the tanh of a
        // sine scaled by 8 is nearly square, with rounded edges that avoid clicks.
        if (wave == 1)
            m = p < 0.5f ? 2.0f * p : 2.0f - 2.0f * p;
        else if (wave == 2)
            m = (std::tanh (8.0f * lfo.sine()) + 1.0f) * 0.5f;
        else
            m = (lfo.sine() + 1.0f) * 0.5f;
        // The gain runs from 1 down to 1 - depth, so a depth of 0.6 dips to 0.4 and never boosts.
        x *= 1.0f - depth * m;
        lfo.advance();
    }
}

void PhaserBlock::prepare (double rate, int)
{
    sampleRate = rate;
    reset();
}

void PhaserBlock::reset() noexcept
{
    states.fill (0.0f);
    lastOutput = 0.0f;
    lfo.phase = 0.0f;
}

void PhaserBlock::process (std::span<float> out, std::span<const float>) noexcept
{
    const int choice = choiceOf (values[0]);
    // Never more than 8, the size of states.
    const int sections = choice <= 0 ? 4 : choice == 1 ? 6 : 8;
    lfo.setRate (values[1], sampleRate);
    const auto depth = (float)values[2];
    const auto feedback = (float)values[3];
    for (size_t i = 0; i < out.size(); ++i)
    {
        // The tangent and power are costly, so the coefficient is renewed every 16 samples. The
        // count restarts with each call, which means the first sample of a buffer always gets a
        // fresh one.
        if (i % 16 == 0)
        {
            const float m = (lfo.sine() + 1.0f) * 0.5f * depth;
            // The sweep is even in pitch: 200 Hz at m = 0, about 632 Hz at 0.5 and 2000 Hz at 1.
            // The cap in the next line keeps the tangent away from half the sample rate.
            const double f = 200.0 * std::pow (10.0, (double)m);
            const double t = std::tan (juce::MathConstants<double>::pi * std::min (0.45 * sampleRate, f) / sampleRate);
            allpass = (float)((t - 1.0) / (t + 1.0));
        }
        lfo.advance();
        const float x = out[i];
        float u = x + feedback * lastOutput;
        for (int k = 0; k < sections; ++k)
        {
            auto& s = states[(size_t)k];
            // A first-order all-pass with a single state: it leaves the level alone and turns only
            // the phase.
            const float y = allpass * u + s;
            s = u - allpass * y;
            u = y;
        }
        lastOutput = u;
        // Notches appear where the shifted signal is in opposite phase to the dry one; without
        // this sum the sections would hardly be heard.
        out[i] = (u + x) * 0.5f;
    }
}

void DelayBlock::prepare (double rate, int)
{
    sampleRate = tone.sampleRate = rate;
    line.prepare (longestDelay (rate));
    tone.setCutoff (values[4]);
    tone.s = 0.0f;
    lfo.phase = 0.0f;
    smoothedDelay = 0.0f;
}

void DelayBlock::reset() noexcept
{
    line.reset();
    tone.s = 0.0f;
    lfo.phase = 0.0f;
    // Makes the next process start at its target delay instead of gliding from the old one.
    smoothedDelay = 0.0f;
}

void DelayBlock::process (std::span<float> out, std::span<const float>) noexcept
{
    const int kind = choiceOf (values[0]);
    const auto target = (float)(0.001 * values[1] * sampleRate);
    const auto feedback = (float)values[2];
    const auto mix = (float)values[3];
    if (dirty)
    {
        // Digital repeats stay bright; bucket brigade and tape lose their top.
        const double toneHz = values[4];
        // A tone of 5000 Hz becomes 9000 for kind 0, 3000 for kind 1 and 4500 for the others.
        tone.setCutoff (kind == 0 ? std::max (toneHz, 9000.0)
                                  : std::min (std::max (toneHz, 1.0), kind == 1 ? 3000.0 : 4500.0));
        dirty = false;
    }
    // A glide up from zero would sweep through all short delays, so the first call starts at the
    // target. The negated test also catches NaN.
    if (!(smoothedDelay > 0.0f))
        smoothedDelay = target;
    lfo.setRate (0.6, sampleRate);
    // 0.4 ms, or 19.2 samples at 48000, either way around the delay.
    const float wowDepth = kind == 2 ? (float)(0.0004 * sampleRate) : 0.0f;
    for (auto& x : out)
    {
        // Closes 0.05 % of the gap per sample, a time constant of about 2000 samples or 42 ms at
        // 48000. A new delay time is thus heard as a pitch glide, not a click.
        smoothedDelay += (target - smoothedDelay) * 0.0005f;
        const float l = lfo.sine();
        lfo.advance();
        // The filter sits inside the feedback loop, so each repeat is darker than the one before.
        float y = tone.process (line.read (smoothedDelay + l * wowDepth));
        // Quiet repeats pass at unity gain while loud ones are held below 1/1.2, about 0.83, which
        // also limits what feedback can build up.
        if (kind != 0)
            y = std::tanh (1.2f * y) / 1.2f;
        line.push (x + y * feedback);
        // Must follow the push, which needs the dry input. The dry signal stays at full level and
        // mix only adds repeats.
        x += y * mix;
    }
}

void ReverbBlock::prepare (double rate, int maximumBlockSize)
{
    sampleRate = rate;
    reverb.prepare (rate);
    left.assign ((size_t)std::max (0, maximumBlockSize), 0.0f);
    right.assign ((size_t)std::max (0, maximumBlockSize), 0.0f);
    dirty = true;
}

void ReverbBlock::process (std::span<float> out, std::span<const float>) noexcept
{
    if (dirty)
    {
        struct Kind
        {
            float predelayMs, size, dampingHz, diffusion, modulation;
        };
        static constexpr Kind kinds[] = { { 5, 0.6f, 7000, 0.7f, 0.3f },
                                          { 25, 1.3f, 7000, 0.7f, 0.3f },
                                          { 5, 0.9f, 10000, 0.9f, 0.3f },
                                          { 5, 0.7f, 4500, 0.4f, 0.6f },
                                          { 5, 0.7f, 7000, 0.7f, 0.3f } };
        const int kind = choiceOf (values[0]);
        // Choices 0 to 3 have their own row; anything else takes the fifth.
        const auto& k = kinds[kind >= 0 && kind <= 3 ? kind : 4];
        dsp::reverb::FdnReverb::Settings settings;
        settings.predelayMs = k.predelayMs;
        settings.decaySeconds = (float)values[1];
        settings.size = k.size;
        settings.dampingHz = k.dampingHz;
        settings.lowCutHz = 80.0f;
        settings.diffusion = k.diffusion;
        settings.modulation = k.modulation;
        settings.width = 1.0f;
        reverb.setSettings (settings);
        dirty = false;
    }
    const auto n = std::min (out.size(), left.size());
    // The input is a view of out itself. The reverb writes to left and right, so the dry signal is
    // still there for the sum below.
    const std::span<const float> in (out.data(), n);
    reverb.process (in, in, std::span<float> (left.data(), n), std::span<float> (right.data(), n));
    // The half averages the two sides into one channel: at a level of 0.4 each side is added at
    // 0.2.
    const float gain = 0.5f * (float)values[2];
    for (size_t i = 0; i < n; ++i)
        out[i] += gain * (left[i] + right[i]);
}
} // namespace nq::ampsim::pedalblocks
