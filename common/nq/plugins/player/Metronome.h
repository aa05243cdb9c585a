#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace nq::plugins::player
{
/**
    A click generator for a product's audio callback: a high click on the first beat of every bar and a lower
    one on the other beats. It follows the host's tempo, signature and position when the host reports them,
    or counts on its own tempo while the caller's transport runs.

    The user interface writes the atomic settings and reads the current* values; process, prepare and
    trigger run on the audio thread, take no lock and allocate nothing.
*/
class Metronome
{
public:
    /** The host's transport for one block. */
    struct HostTime
    {
        bool tempoKnown = false;
        bool playing = false; // false when the host gives no position in quarter notes
        double tempo = 120.0; // quarter notes per minute
        double position = 0.0;
        double barStart = 0.0;
        int beatsPerBar = 4;
        int beatUnit = 4;
    };

    /** The defaults without a play head or a position; the host's values where it gives them. */
    static HostTime fromPlayHead (juce::AudioPlayHead* playHead);

    void prepare (double sampleRate) noexcept;

    /** Own signature: beats clamped to 1..16, a unit other than 2, 4, 8 or 16 stored as 4. */
    void setTimeSignature (int beats, int unit) noexcept;

    /** Starts one click at once. */
    void trigger (bool accent) noexcept;

    /** Adds the clicks of one block to the first two channels. Running: the caller's own transport moves;
        forced: click even when disabled (a count-in). */
    void process (juce::AudioBuffer<float>& buffer, int numSamples, const HostTime& host, bool running,
                  bool forced) noexcept;

    std::atomic<bool> enabled { false };
    std::atomic<bool> followHost { true };
    std::atomic<bool> resetRequested { false }; // restart at beat 0 with the next block
    std::atomic<float> volume { 0.5f }; // 0..1, clamped by the caller
    std::atomic<double> tempo { 120.0 }; // own tempo, 30..300, clamped by the caller

    // What the last block used, for the user interface to show.
    std::atomic<bool> hostTimeInUse { false };
    std::atomic<double> currentTempo { 120.0 };
    std::atomic<int> currentBeatsPerBar { 4 };
    std::atomic<int> currentBeatUnit { 4 };

    double getBeatPosition() const noexcept { return beatPosition; }
    float getEnvelope() const noexcept { return envelope; }

private:
    void startClick (bool accent) noexcept;

    std::atomic<int> beatsPerBar { 4 };
    std::atomic<int> beatUnit { 4 };

    double sampleRate = 48000.0;
    double beatPosition = 0.0; // beats of the beat unit since the bar start, kept while counting on its own
    float phase = 0.0f;
    float phaseIncrement = 0.0f;
    float envelope = 0.0f;
    float decay = 0.999f;
};
} // namespace nq::plugins::player
