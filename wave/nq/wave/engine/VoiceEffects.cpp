#include "nq/wave/engine/FourSamples.h"
#include "nq/wave/engine/VoiceEngine.h"

#include <cmath>
#include <numbers>

namespace nq::wave::engine
{
void VoiceEngine::renderEffects (std::span<float> left, std::span<float> right) noexcept
{
    const std::size_t c = std::min (left.size(), right.size());
    const std::size_t length = chorusLeft.size();
    const double step = settings.chorusRate / sampleRate;
    const float mix = std::min (settings.chorusMix, 1.0f);
    // The right tap's sweep runs a quarter cycle ahead: its sine is the left one's cosine. Both come from
    // one rotation per sample, started exactly at the chunk's phase.
    const double turn = 2.0 * std::numbers::pi;
    double sine = std::sin (turn * chorusPhase), cosine = std::cos (turn * chorusPhase);
    const double rotateSine = std::sin (turn * step), rotateCosine = std::cos (turn * step);
    for (std::size_t i = 0; i < c && length > 0; ++i)
    {
        chorusLeft[chorusWrite] = left[i];
        chorusRight[chorusWrite] = right[i];
        if (mix > 0.0f)
        {
            // The read point lies less than two buffer lengths on from the start (the delay is shorter than
            // the buffer), so wrapping it is one comparison, not a division.
            const auto tap = [&] (const std::vector<float>& buffer, double sweep)
            {
                const double d = 0.008 + settings.chorusDepth * 0.006 * (0.5 + 0.5 * sweep);
                const double r = static_cast<double> (chorusWrite + length) - d * sampleRate;
                const double whole = std::trunc (r);
                auto i0 = static_cast<std::size_t> (whole);
                i0 = i0 < length ? i0 : i0 < 2 * length ? i0 - length : i0 % length;
                const auto i1 = i0 + 1 == length ? 0 : i0 + 1;
                const auto fraction = static_cast<float> (r - whole);
                return buffer[i0] + fraction * (buffer[i1] - buffer[i0]);
            };
            const float tapL = tap (chorusLeft, sine);
            const float tapR = tap (chorusRight, cosine);
            left[i] = left[i] + mix * (tapL - 0.5f * left[i]);
            right[i] = right[i] + mix * (tapR - 0.5f * right[i]);
        }
        const double nextSine = sine * rotateCosine + cosine * rotateSine;
        cosine = cosine * rotateCosine - sine * rotateSine;
        sine = nextSine;
        chorusPhase += step;
        // Nearly always still below 1, or just past it: a floor call per sample only when it is not.
        if (chorusPhase >= 1.0 && chorusPhase < 2.0)
            chorusPhase -= 1.0;
        else if (!(chorusPhase >= 0.0 && chorusPhase < 1.0))
            chorusPhase -= std::floor (chorusPhase);
        chorusWrite = chorusWrite + 1 == length ? 0 : chorusWrite + 1;
    }

    std::array<float, maxChunk> wetLeft {}, wetRight {};
    const auto wl = std::span (wetLeft).first (c);
    const auto wr = std::span (wetRight).first (c);

    dsp::delay::StereoDelay::Settings ds;
    ds.delaySeconds = settings.delayTime;
    ds.feedback = std::clamp (settings.delayFeedback, 0.0f, 0.9f);
    ds.pingPong = settings.delayPingPong;
    ds.lowCutHz = 120.0f;
    ds.highCutHz = 6000.0f;
    delay.setSettings (ds);
    // A silent effect does no work: at a wet mix of 0 nothing of it is heard, and when the mix rises it starts
    // from silence rather than from whatever it held when it fell quiet.
    const float delayMix = std::clamp (settings.delayMix, 0.0f, 1.0f);
    if (delayMix > 0.0f)
    {
        if (delayResting)
            delay.reset();
        delayResting = false;
        delay.process (left.first (c), right.first (c), wl, wr);
        for (std::size_t i = 0; i < c; ++i)
        {
            left[i] += delayMix * wl[i];
            right[i] += delayMix * wr[i];
        }
    }
    else
        delayResting = true;

    const float size = std::clamp (settings.reverbSize, 0.0f, 1.0f);
    const float damping = std::clamp (settings.reverbDamping, 0.0f, 1.0f);
    if (size != reverbSizeApplied || damping != reverbDampingApplied)
    {
        reverbSizeApplied = size;
        reverbDampingApplied = damping;
        dsp::reverb::FdnReverb::Settings rs;
        rs.predelayMs = 8.0f + 34.0f * size;
        rs.decaySeconds = 0.5f * std::exp2 (4.8f * size);
        rs.size = 0.6f + 0.9f * size;
        rs.dampingHz = 14000.0f * std::exp2 (-3.0f * damping);
        rs.lowCutHz = 110.0f;
        rs.diffusion = 0.8f;
        rs.modulation = 0.4f;
        rs.width = 1.0f;
        reverb.setSettings (rs);
    }
    const float m = settings.reverbMix;
    if (!(m > 0.0f))
    {
        reverbResting = true; // fully dry: the reverb rests like the delay
        return;
    }
    if (reverbResting)
        reverb.reset();
    reverbResting = false;
    reverb.process (left.first (c), right.first (c), wl, wr);
    const float wet = m < 0.0f ? 0.0f : m > 1.0f ? 1.6f : 1.6f * m;
    const float dry = m < 0.0f ? 1.0f : m > 1.0f ? 0.0f : m <= 0.5f ? 1.0f : 2.0f * (1.0f - m);
    for (std::size_t i = 0; i < c; ++i)
    {
        left[i] = dry * left[i] + wet * wl[i];
        right[i] = dry * right[i] + wet * wr[i];
    }
}

void VoiceEngine::masterSection (std::span<float> left, std::span<float> right, float target, float peaks[2]) noexcept
{
    std::size_t i = 0;
    // Once a step leaves the master gain where it is, every step does; with no hand-over fading either, every
    // sample's gain is the same, and the samples go four at a time with the same operations.
    if (masterGain + (target - masterGain) * smoothingCoefficient == masterGain &&
        parts.getPassage() == core::CrossfadingSwap<EngineParts>::Passage::none)
    {
        const auto g = four::splat (masterGain * parts.getSilenceGain());
        const auto low = four::splat (-2.0f), high = four::splat (2.0f);
        auto peakLeft = four::splat (peaks[0]), peakRight = four::splat (peaks[1]);
        const auto clamp = [&] (four::Samples x) { return x < low ? low : (high < x ? high : x); };
        for (; i + 4 <= left.size(); i += 4)
        {
            const auto l = clamp (g * four::load (left.data() + i));
            const auto r = clamp (g * four::load (right.data() + i));
            four::store (left.data() + i, l);
            four::store (right.data() + i, r);
            peakLeft = four::larger (peakLeft, four::magnitude (l));
            peakRight = four::larger (peakRight, four::magnitude (r));
        }
        for (int k = 0; k < 4; ++k)
        {
            peaks[0] = std::max (peaks[0], peakLeft[k]);
            peaks[1] = std::max (peaks[1], peakRight[k]);
        }
    }
    for (; i < left.size(); ++i)
    {
        masterGain += (target - masterGain) * smoothingCoefficient;
        const float g = masterGain * parts.nextSilenceGain();
        left[i] = std::clamp (g * left[i], -2.0f, 2.0f);
        right[i] = std::clamp (g * right[i], -2.0f, 2.0f);
        peaks[0] = std::max (peaks[0], std::abs (left[i]));
        peaks[1] = std::max (peaks[1], std::abs (right[i]));
    }
}
} // namespace nq::wave::engine
