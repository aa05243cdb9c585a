#pragma once

#include "nq/plugins/player/MidiSong.h"

#include "nq/core/RetiringSwap.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <bitset>

namespace nq::plugins::player
{
/** Plays one MidiSong into a processor's MIDI stream. The message thread hands songs over through
    the core's retiring swap and controls playback through atomics; the audio thread adds each
    block's messages, releases the notes and pedals it switched on whenever playback jumps, stops or
    ends, and renders metronome clicks on the song's beats. It takes no lock. A song replaced is let
    go on the message thread only, at the next change of song or with the player. */
class MidiPlayer
{
public:
    MidiPlayer() = default;
    ~MidiPlayer();

    // Message thread.
    void prepare (double sampleRate) noexcept;
    /** Starts the song at 0 with the next block, in whatever play state the player is in. */
    void setSong (SongPointer song);
    SongPointer getSong() const;
    void play() noexcept;
    void pause() noexcept { playing = false; }
    void stop() noexcept;
    void seek (double seconds) noexcept;
    void setSpeed (float value) noexcept { speed = juce::jlimit (0.25f, 2.0f, value); }
    void setLooping (bool on) noexcept { looping = on; }
    void setMetronome (bool on) noexcept { metronomeOn = on; }
    void setMetronomeLevel (float value) noexcept { metronomeLevel = juce::jlimit (0.0f, 1.0f, value); }
    bool isPlaying() const noexcept { return playing; }
    double getPositionSeconds() const noexcept { return publishedPosition; }
    float getSpeed() const noexcept { return speed; }
    bool isLooping() const noexcept { return looping; }
    bool isMetronomeOn() const noexcept { return metronomeOn; }
    float getMetronomeLevel() const noexcept { return metronomeLevel; }
    /** True once per end of the song. */
    bool consumeFinished() noexcept { return finished.exchange (false); }

    // Audio thread.
    /** Adds the song's messages of the block to the buffer, which already holds the host's. */
    void process (juce::MidiBuffer& buffer, int numSamples) noexcept;
    /** Adds the block's clicks to the first two channels. */
    void renderMetronome (juce::AudioBuffer<float>& output, int numSamples) noexcept;

private:
    struct Click
    {
        int sampleOffset = 0;
        bool barStart = false;
    };

    void releaseHeld (juce::MidiBuffer& buffer, int sample) noexcept;
    void locate (double seconds) noexcept;
    int sampleOf (double seconds, int chunkStart, double step, int numSamples) const noexcept;

    /** The song as the audio thread holds it: the player's share keeps it alive until the swap
        frees the holder on the message thread. */
    struct HeldSong
    {
        SongPointer song;
    };

    double sampleRate = 48000.0;
    SongPointer currentSong; // message thread
    core::RetiringSwap<const HeldSong> songs;
    std::uint64_t playingVersion = 0; // audio thread
    const MidiSong* playingSong = nullptr; // audio thread: the song of the holder taken last
    std::atomic<bool> playing { false };
    std::atomic<bool> looping { false };
    std::atomic<bool> metronomeOn { false };
    std::atomic<bool> finished { false };
    std::atomic<float> speed { 1.0f };
    std::atomic<float> metronomeLevel { 0.5f };
    std::atomic<double> seekRequest { -1.0 };
    std::atomic<double> publishedPosition { 0.0 };

    double position = 0.0;
    std::size_t nextEvent = 0;
    std::size_t nextBeat = 0;
    bool sounding = false;
    std::bitset<2048> heldNotes;
    std::array<bool, 16> pedalUsed {};
    std::array<Click, 16> clicks {};
    int clickCount = 0;
    float clickLevel = 0.0f;
    float clickPhase = 0.0f;
    float clickStep = 0.0f;
    float clickDecay = 0.999f;
};
} // namespace nq::plugins::player
