#pragma once

#include "nq/drums/kit/NoteZones.h"
#include "nq/drums/kit/PieceSettings.h"

#include "nq/dsp/modal/ModalKernels.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace nq::drums
{
/** One stroke as the kit engine hands it to an instrument. */
struct Strike
{
    float level = 0.0f; ///< the velocity shaped by the kit's curve, normally 0..1
    double speed = 0.3; ///< stick speed at contact in m/s, 0.3 to 10
    Articulation articulation = Articulation::hit;
    float position = -1.0f; ///< centre 0 to edge 1; -1: the piece's strike setting
    float openness = -1.0f; ///< hi-hat openness 0..1; -1 when the zone gives none
    std::int32_t note = 0; ///< the MIDI note that caused the stroke
};

/** Where one piece's instruments add their output for one render call.
    Every array holds at least the sample count; the engine clears them
    before the chunk and instruments only ever add to them, because two
    instruments of one piece may sound in the same chunk. */
struct PieceBuffers
{
    float* close = nullptr; ///< kickIn for the kick, snareTop for the snare
    float* second = nullptr; ///< kickOut or snareBottom; null for other pieces
    float* far = nullptr; ///< distant signal feeding bleed, overheads and room
    const float* sympatheticInput = nullptr; ///< snare only: kick and toms heard by its wires, or null
    float* overheadLeft = nullptr; ///< sampled cymbals only
    float* overheadRight = nullptr; ///< sampled cymbals only
};

/** A sound source playing one kit piece. The kit engine owns it; prepare()
    and reset() run while the audio thread is idle, everything else on the
    audio thread, where nothing may block or allocate. */
class KitInstrument
{
public:
    virtual ~KitInstrument() = default;

    /** May allocate. */
    virtual void prepare (double sampleRate) = 0;

    /** Silences the instrument and clears its state. */
    virtual void reset() = 0;

    /** Called every block, mostly with unchanged settings: costly work is
        skipped when they equal the last applied. */
    virtual void configure (const PieceSettings& settings) = 0;

    /** The piece's default settings, to measure how far the user moved it from them. */
    virtual void setReference (const PieceSettings&) {}

    virtual void strike (const Strike& strike) = 0;

    /** Adds the next numSamples samples to the buffers. */
    virtual void render (const PieceBuffers& buffers, int numSamples) = 0;

    /** Hi-hat pedal: 0 up (open) to 1 fully down (closed). */
    virtual void setPedal (float) {}

    /** Stops the ringing, like a hand grabbing a cymbal. */
    virtual void choke() {}

    /** Which measured body variant a model drum plays. */
    virtual int bodyVariant() const { return 0; }

    /** Credit text of the measured body or samples played; empty when none. Message thread. */
    virtual juce::String bodySource() const { return {}; }

    /** Chooses the compiled loops of every resonator it holds; tests and benchmarks pin one path. */
    virtual void setKernelPath (dsp::modal::KernelPath) noexcept {}

    /** Whether it still sounds; only active instruments are rendered. */
    virtual bool isActive() const = 0;
};
} // namespace nq::drums
