/*
 * Picks the voice to give up when a new note finds none free. It collects the voices that can play
 * the sound, sorts them by age and tries ever less welcome choices in turn. With 48, 60 and 72
 * held, a new 64 takes 60, since the outer two are protected.
 */
#include "nq/plugins/instruments/QuietStealingSynthesiser.h"

#include <algorithm>
#include <array>

namespace nq::plugins
{

juce::SynthesiserVoice* QuietStealingSynthesiser::findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int,
                                                                    int midiNoteNumber) const
{
    std::array<juce::SynthesiserVoice*, maxVoices> usable {};
    size_t count = 0;
    juce::SynthesiserVoice* low = nullptr; // lowest note not in release
    juce::SynthesiserVoice* top = nullptr; // highest note not in release

    for (auto* voice : voices)
    {
        // Voices beyond the array's 64 places are passed over as candidates.
        if (count == usable.size() || !voice->canPlaySound (soundToPlay))
            continue;

        usable[count++] = voice;

        if (!voice->isPlayingButReleased())
        {
            const auto note = voice->getCurrentlyPlayingNote();
            if (low == nullptr || note < low->getCurrentlyPlayingNote())
                low = voice;
            if (top == nullptr || note > top->getCurrentlyPlayingNote())
                top = voice;
        }
    }

    // Only the filled part is sorted; the remaining entries are null and would be dereferenced by
    // the comparison.
    std::sort (usable.begin(), usable.begin() + (std::ptrdiff_t)count,
               [] (const juce::SynthesiserVoice* a, const juce::SynthesiserVoice* b)
               { return a->wasStartedBefore (*b); });

    // with a single note playing the lowest one takes precedence
    if (top == low)
        top = nullptr;

    const auto oldest = [&] (auto&& accept) -> juce::SynthesiserVoice*
    {
        for (size_t i = 0; i < count; ++i)
            if (accept (usable[i]))
                return usable[i];
        return nullptr;
    };

    // A repeated note reuses its own voice, even a protected one.
    if (auto* v = oldest ([&] (auto* voice) { return voice->getCurrentlyPlayingNote() == midiNoteNumber; }))
        return v;
    if (auto* v = oldest ([&] (auto* voice) { return voice != low && voice != top && voice->isPlayingButReleased(); }))
        return v;
    // Next come notes held only by a pedal, then those with the key still down.
    if (auto* v = oldest ([&] (auto* voice) { return voice != low && voice != top && !voice->isKeyDown(); }))
        return v;
    if (auto* v = oldest ([&] (auto* voice) { return voice != low && voice != top; }))
        return v;

    // Only protected voices are left: the top one goes before the lowest. Without any candidate
    // the result is null.
    return top != nullptr ? top : low;
}

} // namespace nq::plugins
