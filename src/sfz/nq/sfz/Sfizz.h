#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace nq::sfz
{
class Player;

/** An SFZ sample player: loads an SFZ instrument and renders it from note,
    controller, wheel and aftertouch events.

    Threads: the setters and the loads run on one thread (the message
    thread) and never while renderBlock runs; the caller guarantees that (the
    sampler plug-in holds its load lock around both). The event calls and
    renderBlock run on the audio thread and take no lock and allocate
    nothing; getNumActiveVoices may be called from any thread. Large samples
    stream from disk on worker threads shared by every player. */
class Sfizz
{
public:
    Sfizz();
    ~Sfizz();
    Sfizz (const Sfizz&) = delete;
    Sfizz& operator= (const Sfizz&) = delete;

    /** Voices that may sound at once (default 64); stops every voice. Allocates. */
    void setNumVoices (int numVoices);
    int getNumVoices() const noexcept;
    /** Output sample rate in Hz (default 48000). */
    void setSampleRate (float sampleRate);
    /** Largest block renderBlock will be asked for (default 1024); any size still works. */
    void setSamplesPerBlock (int samplesPerBlock);

    /** Loads the SFZ file at path (UTF-8). True exactly when at least one
        region is playable; otherwise the player is left empty. Stops every
        voice and resets controllers, wheel and aftertouch first. */
    bool loadSfzFile (const std::string& path);
    /** As loadSfzFile for text that path names (samples resolve against
        path's folder); an empty text leaves the player empty and gives false. */
    bool loadSfzString (const std::string& path, const std::string& text);

    /** Playable regions of the loaded instrument; 0 when empty. */
    int getNumRegions() const noexcept;
    /** Regions the last load left out because their sample could not be played, and the
        first such sample as the text names it (also after a load that failed). Loading thread. */
    int getNumDroppedRegions() const noexcept;
    std::string getFirstDroppedSample() const;
    /** True when there was no file at all where the first dropped sample should be. */
    bool isFirstDroppedSampleMissing() const noexcept;
    /** Voices sounding or releasing, as published after the last renderBlock. Any thread. */
    int getNumActiveVoices() const noexcept;

    // Events act at their delay (in samples) within the next renderBlock.
    void noteOn (int delay, int noteNumber, int velocity) noexcept;
    void noteOff (int delay, int noteNumber, int velocity) noexcept;
    void cc (int delay, int ccNumber, int ccValue) noexcept;
    /** value -8192..8191, 0 at the centre. */
    void pitchWheel (int delay, int value) noexcept;
    void channelAftertouch (int delay, int value) noexcept;
    void polyAftertouch (int delay, int noteNumber, int value) noexcept;
    /** Fades every voice out within 64 samples, in order with the events queued before it. */
    void allSoundOff() noexcept;

    /** Overwrites numOutputs stereo outputs (pair n is outputs[2n], outputs[2n + 1];
        null pointers are skipped; at most 8 pairs) with the next frames. */
    void renderBlock (float** outputs, std::size_t frames, int numOutputs = 1) noexcept;

    /** Offline renders: renderBlock then waits for streamed data instead of fading late voices. */
    void setFreewheeling (bool freewheeling) noexcept;

    /** Streams that were late in real time since the player was created. Any thread. */
    std::int64_t getNumUnderruns() const noexcept;

private:
    std::unique_ptr<Player> player;
};
} // namespace nq::sfz
