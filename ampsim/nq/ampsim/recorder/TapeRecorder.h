#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace nq::ampsim
{
/** A two-track stereo recorder and looper on the rig's output: records what the rig plays into
    track A or B and plays both tracks back mixed into the output. The message thread drives it;
    the audio thread runs `process`; they share only atomic fields. Pending jumps and clears take
    effect at the next block. */
class TapeRecorder
{
public:
    enum State : std::int32_t
    {
        stopped = 0,
        playing = 1,
        recording = 2,
        countingIn = 3
    };

    static constexpr int trackCount = 2;
    static constexpr int maximumSeconds = 180;

    TapeRecorder();

    /** A rate not above 0 counts as 48000. A new rate (more than 0.5 apart) stops the transport
        and frees both takes; the loop region is kept but held within the new capacity. Not while
        `process` runs. */
    void prepare (double sampleRate);

    /** Arms a take on the track after `countInSamples`; allocates the track on its first take.
        Does nothing before the first `prepare`. */
    void record (int track, int countInSamples);
    /** Plays from the current position, or from the start when it interrupts a take. */
    void play();
    /** Stops; the position stays. */
    void stop();
    /** Back to the loop start (or 0) at the next block, at once when stopped. */
    void rewind();
    /** Clamped to the capacity; an end not above the start removes the region. */
    void setLoopRegion (int startSample, int endSample);
    void setLoopEnabled (bool enabled) noexcept { loopEnabled.store (enabled); }

    /** Empties the track while stopped; false while the transport runs. The samples stay. */
    bool clearTrack (int track);
    /** Clamped to 0..1.5. */
    void setTrackGain (int track, float gain);
    void setTrackMuted (int track, bool muted);

    State getState() const noexcept { return static_cast<State> (state.load()); }
    int getRecordTrack() const noexcept { return recordTrack.load(); }
    int getPosition() const noexcept { return position.load(); }
    int getLoopStart() const noexcept { return loopStart.load(); }
    int getLoopEnd() const noexcept { return loopEnd.load(); }
    bool isLoopEnabled() const noexcept { return loopEnabled.load(); }
    int getCapacity() const noexcept { return capacity; }
    double getSampleRate() const noexcept { return sampleRate; }
    double getPositionSeconds() const noexcept { return position.load() / sampleRate; }
    double getLengthSeconds (int track) const noexcept;
    int getLengthSamples (int track) const noexcept;
    bool hasAudio (int track) const noexcept { return getLengthSamples (track) > 0; }
    float getLevel (int track) const noexcept;
    float getTrackGain (int track) const noexcept;
    bool isTrackMuted (int track) const noexcept;

    /** max(columns, 1) peaks over the full 180 seconds for drawing; columns past the take are 0. */
    std::vector<float> getOverview (int track, int columns) const;

    /** Writes the take as a stereo 24-bit WAV file through a temporary file beside it, so the
        old file survives a failed write. False while the transport runs, for an empty track, or
        when the file cannot be written. */
    bool saveTrack (int track, const juce::File& file) const;

    /** Records the rig's output into the armed track and mixes the playing tracks into it.
        Audio thread; no locks, no allocation. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

private:
    struct Track
    {
        std::vector<float> left, right;
        std::atomic<bool> allocated { false };
        std::atomic<std::int32_t> length { 0 };
        std::atomic<float> gain { 0.8f };
        std::atomic<bool> muted { false };
        std::atomic<float> level { 0.0f };
    };

    static bool isTrack (int track) noexcept { return track == 0 || track == 1; }
    /** Keeps the loop region inside the tracks' samples; a region that no longer fits goes. */
    void clampLoopRegion() noexcept;

    std::array<Track, trackCount> tracks;
    std::atomic<std::int32_t> state { stopped };
    std::atomic<std::int32_t> recordTrack { -1 };
    std::atomic<std::int32_t> position { 0 };
    std::atomic<std::int32_t> loopStart { 0 };
    std::atomic<std::int32_t> loopEnd { 0 };
    std::atomic<std::int32_t> countIn { 0 };
    std::atomic<bool> loopEnabled { true };
    std::atomic<bool> jumpPending { false };
    std::atomic<bool> clearPending { false };
    double sampleRate = 48000.0;
    std::int32_t capacity = 0;
};
} // namespace nq::ampsim
