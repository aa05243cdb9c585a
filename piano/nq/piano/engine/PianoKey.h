#pragma once

#include "nq/piano/engine/Hammer.h"
#include "nq/piano/engine/LongitudinalMotion.h"
#include "nq/piano/engine/PianoChorus.h"
#include "nq/piano/board/ScaleDesign.h"

#include <complex>
#include <span>

namespace nq::piano
{
/** How a key is struck, built by the engine's noteOn. */
struct Strike
{
    double speed = 1.0; ///< m/s
    double contactScale = 1.0;
    bool unaCorda = false;
    bool upright = false;
    Voicing voicing; ///< hardness already jittered
};

/**
    One of the engine's 88 keys: its strings, its felt hammer, and a longitudinal resonance that adds
    the tone of the squared string motion. Audio thread, except prepare.
*/
class PianoKey
{
public:
    /** Allocates (the strings). Message thread. */
    void prepare (double sampleRate);
    void reset() noexcept;

    /** Copies the record and silences the key; the next strike reconfigures the strings. */
    void setNote (const NoteParameters& note) noexcept;
    /** Stored as a view: the owner keeps the 128 admittances alive. */
    void setBridgeCoupling (std::span<const std::complex<float>> coupling) noexcept;
    /** Stored as a view: the owner keeps the 128 levels alive. */
    void setPartialLevels (std::span<const float> levels) noexcept;
    void setLongitudinalCoupling (double coupling) noexcept;

    const NoteParameters& getNote() const noexcept { return note; }
    const Hammer& getHammer() const noexcept { return hammer; }
    const PianoChorus& getChorus() const noexcept { return chorus; }
    bool isSounding() const noexcept { return sounding; }
    double currentGlide() const noexcept { return chorus.currentGlide(); }

    void strike (const Strike& strike) noexcept;
    /** Adds a section of the key's sound. */
    void render (std::span<float> out) noexcept;
    /** Adds a section of the strings alone: render without the longitudinal motion, which the caller adds
        (so that several keys' motions can run together). */
    void renderStrings (std::span<float> out) noexcept;
    LongitudinalMotion& longitudinal() noexcept { return longitudinalMotion; }
    /** One sample of the strings (no longitudinal part). */
    float render() noexcept;
    void setDamperEngagement (double engagement) noexcept;
    float energy() const noexcept { return sounding ? chorus.energy() : 0.0f; }
    /** All sounding strings' energy in the block before (see PianoChorus::setInstrumentEnergy). */
    void setInstrumentEnergy (float e) noexcept { chorus.setInstrumentEnergy (e); }
    /** Returns the key to silence once its hammer rests and its strings have died away. */
    void releaseIfSilent() noexcept;
    /** The strings' energy below which a key whose hammer is off falls silent. */
    static constexpr float silentEnergy = 1e-9f;

    /** The per-note unison detunes (cents) for a spread of u cents. */
    static void unisonDetunes (int note, int strings, double spread, double* detunes) noexcept;

private:
    float hammerSample() noexcept;
    void updateLongitudinal() noexcept;

    NoteParameters note;
    std::span<const std::complex<float>> bridgeCoupling;
    std::span<const float> partialLevels;
    PianoChorus chorus;
    Hammer hammer;
    float contactScale = 1.0f;
    double samplePeriod = 1.0 / 48000.0;
    bool sounding = false;
    bool configured = false;
    double longitudinalCoupling = 0.0;
    LongitudinalMotion longitudinalMotion;
};
} // namespace nq::piano
