#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace nq::plugins::ui
{

/** Hands a block peak from a processor's audio thread to the scene that shows it.

    push runs on the audio thread and readDb on the message thread, without a lock.
    push loads and stores separately (no compare-and-exchange), so a read landing
    between the two may see its reset overwritten: the peak then also counts into
    the next reading, which a 30 Hz display never shows.
*/
struct LevelProbe
{
    /** Largest absolute sample since the last read; 0 after construction. */
    std::atomic<float> peak { 0.0f };

    /** Audio thread: raises the held peak to the block's peak of channels 0 and 1
        (later channels are ignored; a block marked clear counts as silence).
        Allocates nothing, takes no lock.
    */
    void push (const juce::AudioBuffer<float>& block) noexcept;

    /** Message thread: the peak since the previous call in dB, at least -100. Resets the peak. */
    float readDb() noexcept;

    static constexpr float floorDb = -100.0f;
};

} // namespace nq::plugins::ui
