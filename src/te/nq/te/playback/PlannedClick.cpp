/*
 * Turns an edit's beats into a sorted list of sample times and mixes a short prepared tone into
 * the blocks where one sounds. Building computes the times and both tones; rendering searches the
 * list anew and keeps no position between blocks. A seek or loop wrap therefore needs no extra
 * call, and a click cut by a block's end is picked up by the next.
 */
#include "nq/te/playback/PlannedClick.h"

#include "nq/te/model/Edit.h"
#include "nq/te/model/TempoSequence.h"

#include <algorithm>
#include <cmath>

namespace nq::te
{
namespace
{
/** A short decaying tone that starts at full level, so its first sample marks the beat. */
std::vector<float> makeClickSound (double sampleRate, double frequency, float level)
{
    // Thirty milliseconds are five time constants of the decay, so the tone has fallen to exp(-5),
    // under one percent of its level, where it is cut.
    auto length = (int)std::ceil (0.03 * sampleRate);
    std::vector<float> sound ((size_t)length);
    for (int i = 0; i < length; ++i)
    {
        auto t = (double)i / sampleRate;
        sound[(size_t)i] =
            level * (float)(std::exp (-t / 0.006) * std::cos (juce::MathConstants<double>::twoPi * frequency * t));
    }
    return sound;
}
} // namespace

void PlannedClick::build (const Edit& edit, double sampleRate)
{
    clicks.clear();
    if (!edit.isClickTrackEnabled())
        return;
    normalSound = makeClickSound (sampleRate, 1000.0, 0.35f);
    accentSound = makeClickSound (sampleRate, 1500.0, 0.6f);

    auto& tempo = edit.getTempoSequence();
    auto lastBeat = tempo.toBeats (edit.getLength() + 600.0);
    for (int beat = 0; beat <= (int)lastBeat; ++beat)
    {
        auto position = tempo.beatToBarsAndBeats ((double)beat);
        // Each time is rounded from its own beat, so errors do not add up: with beats half a
        // second apart at 48000 Hz, beat 3 gets sample 72000.
        clicks.push_back (
            { (juce::int64)std::llround (tempo.toTime ((double)beat) * sampleRate), position.beats < 1.0e-6 });
    }
}

void PlannedClick::render (juce::AudioBuffer<float>& out, int startSample, int numSamples,
                           juce::int64 timelineStart) const noexcept
{
    if (clicks.empty())
        return;
    auto longest = (juce::int64)juce::jmax (normalSound.size(), accentSound.size());
    auto end = timelineStart + numSamples;
    // the first click that may still sound in this block
    auto it = std::lower_bound (clicks.begin(), clicks.end(), timelineStart - longest,
                                [] (const Click& c, juce::int64 t) { return c.time < t; });
    for (; it != clicks.end() && it->time < end; ++it)
    {
        auto& sound = it->accented ? accentSound : normalSound;
        auto from = juce::jmax (timelineStart, it->time);
        // With a block at 1000 and a click at 900, playback goes on from sample 100 of the tone.
        auto to = juce::jmin (end, it->time + (juce::int64)sound.size());
        for (int ch = 0; ch < juce::jmin (2, out.getNumChannels()); ++ch)
        {
            auto* dest = out.getWritePointer (ch, startSample);
            for (auto t = from; t < to; ++t)
                dest[t - timelineStart] += sound[(size_t)(t - it->time)];
        }
    }
}
} // namespace nq::te
