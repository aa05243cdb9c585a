#pragma once

#include "nq/sfz/Envelope.h"
#include "nq/sfz/PlayState.h"
#include "nq/sfz/Region.h"

#include "nq/dsp/filters/Biquad.h"
#include "nq/dsp/filters/OnePole.h"

#include <cstdint>

namespace nq::sfz
{
struct StreamSlot;
class SincTable;

/** One sounding region: reads its sample (head, whole sample or stream
    ring) through the band-limiting kernel of SincTable, loops it, shapes it with the envelope,
    the filter, gain and pan, and adds it to one stereo output. Audio thread;
    no allocation, no lock, no file access. */
class Voice
{
public:
    explicit Voice (StreamSlot& slotToUse) : slot (slotToUse) {}

    /** note is the key that started it (pitch_keycenter for controller triggers); gain scales the whole voice. */
    void start (const Region& region, int regionIndex, int note, int velocity, float gain, std::int64_t age,
                const PlayState& state) noexcept;

    /** Note-off: one-shot voices play on; loop_sustain stops looping. */
    void release() noexcept;
    /** Fades out within 64 samples (stealing, off_mode=fast, all sound off). */
    void fastRelease() noexcept;
    /** Off by another group: leaves as off_mode says, one-shot voices too (they ignore only the note-off). */
    void choke() noexcept;
    /** Silences at once and lets go of the stream (loads). */
    void stop() noexcept;

    /** Adds frames to left/right (either may be null) from the voice's current position. */
    void render (float* left, float* right, int frames, PlayState& state, RenderScratch& scratch) noexcept;

    bool isActive() const noexcept { return region != nullptr; }
    bool isReleased() const noexcept { return released; }
    bool isFading() const noexcept { return envelope.isFastReleasing(); }
    const Region* getRegion() const noexcept { return region; }
    int getRegionIndex() const noexcept { return regionIndex; }
    int getNote() const noexcept { return note; }
    std::int64_t getAge() const noexcept { return age; }

    bool heldByPedal = false; // note-off arrived while the sustain pedal was down
    bool noteIsHeld = false; // key still down (for release triggers and pedal)

private:
    std::int64_t fileIndex (std::int64_t i) const noexcept;
    std::int64_t sequenceEnd() const noexcept;
    bool gather (std::int64_t first, int count, PlayState& state, RenderScratch& scratch) noexcept;
    /** The gathered frames read through the kernel at the voice's speed, times the envelope levels; returns the frames
        made. */
    template <int channels>
    int interpolate (int live, std::int64_t first, std::int64_t end, double ratio, const SincTable& sinc,
                     RenderScratch& scratch) noexcept;
    void updateModulation (const PlayState& state, float& gain, float& panLeft, float& panRight) noexcept;
    void updateFilter (const PlayState& state) noexcept;
    void finish() noexcept;
    void enterRelease() noexcept;

    StreamSlot& slot;
    const Region* region = nullptr;
    int regionIndex = -1;
    int note = 60, velocity = 0;
    std::int64_t age = 0;
    bool released = false;
    float baseGain = 1.0f;
    double position = 0.0; // in the sequence of frames the voice plays, 0 = offset
    double baseRatio = 1.0;

    // Sequence-to-file mapping: linear from the origin, wrapping in the loop while loopOn.
    std::int64_t seqOrigin = 0, fileOrigin = 0;
    bool loopOn = false;
    std::int64_t staticEnd = 0; // sequence length when known at start
    std::int64_t headUse = 0; // sequence frames served by the head
    std::int64_t headSkip = 0; // head frames before the region's offset
    bool streaming = false;
    std::uint32_t streamGen = 0;

    Envelope envelope;
    float lastGain = 0.0f, lastPanLeft = 1.0f, lastPanRight = 1.0f;
    bool firstChunk = true;

    float lastCutoff = -1.0f;
    dsp::filters::Biquad<float> biquads[2];
    dsp::filters::OnePole onePoles[2];
};
} // namespace nq::sfz
