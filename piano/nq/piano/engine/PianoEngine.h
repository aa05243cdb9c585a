#pragma once

#include "nq/piano/board/BoardData.h"
#include "nq/piano/engine/PianoAction.h"
#include "nq/piano/engine/PianoKey.h"
#include "nq/piano/body/PortHighPass.h"
#include "nq/piano/engine/PulseRings.h"
#include "nq/piano/board/ScaleDesign.h"
#include "nq/piano/body/Soundboard.h"
#include "nq/piano/engine/SympatheticResonance.h"

#include "nq/dsp/filters/Biquad.h"
#include "nq/dsp/filters/OnePole.h"
#include "nq/dsp/modal/ModalBank.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace nq::piano
{
/**
    Sostavo's sound engine: 88 keys (MIDI notes 21 to 108), each a felt hammer striking one to three
    coupled strings, with dampers, the three pedals, per-key panning and register levels.

    The processor owns one. prepare runs on the message thread and allocates; every other call runs on
    the audio thread and allocates nothing.
*/
class PianoEngine
{
public:
    static constexpr int keyCount = 88;
    static constexpr std::size_t maxSection = 256;

    /** One rendered section; the spans point into the engine and stay valid until the next render. */
    struct Section
    {
        std::span<const float> boardLeft, boardRight;
        std::array<std::span<const float>, 4> zones;
        std::span<const float> directLeft, directRight;
    };

    /** What the views read, written on the audio thread without locks (values may be a publication old). */
    struct Activity
    {
        float keyLevel[keyCount];
        float sympatheticLevel[keyCount];
        float damperLift[keyCount];
        float keyVelocity[keyCount];
        std::atomic<std::int32_t> strikeCount[keyCount];
        float modeLevel[128];
        float frameLevel;
        float sustain;
        bool unaCorda;
        bool sostenuto;
    };

    struct KeyState
    {
        bool down = false;
        bool sostenutoHeld = false;
        bool releasePending = false;
        float releaseVelocity = 0.5f;
        double releaseDelay = 0.0;
        double heldSeconds = 10.0;
        double upSeconds = 10.0;
        double upBeforeStrike = 10.0;
    };

    PianoEngine();
    ~PianoEngine();

    /** Sizes every key and applies the current model. Message thread, playback stopped. */
    void prepare (double sampleRate);
    /** Silences everything; pedals, voicing and model stay. */
    void reset() noexcept;

    /** Rebuilds every key (silencing them) and the board-dependent levels. */
    void setModel (ModelKind model) noexcept;
    ModelKind getModel() const noexcept { return model; }
    void setVoicing (const Voicing& voicing) noexcept;
    const Voicing& getVoicing() const noexcept { return voicing; }
    /** Exponent of the velocity-to-speed curve, taken as given. */
    void setVelocityCurve (double curve) noexcept { velocityCurve = curve; }
    /** Spread of loudness around velocity 0.45, clamped to 0.25..4. */
    void setDynamics (float value) noexcept;
    /** Clamped to 0..4. */
    void setActionNoise (float value) noexcept;
    void setOutputGain (float gain) noexcept { outputGain = 0.4f * gain; }
    /** Both clamped to 0..1; the panning is recomputed only when one changed. */
    void setStereoImage (float width, float micPosition) noexcept;
    void setRegisterLevels (float bassDb, float trebleDb) noexcept;
    void setBassLevel (float db) noexcept { setRegisterLevels (db, trebleDb); }
    void setTrebleLevel (float db) noexcept { setRegisterLevels (bassDb, db); }
    void setPerspective (float distance, float warmthAmount) noexcept;
    void setUnaCorda (bool on) noexcept { unaCorda = on; }

    /** Strikes note 21..108 (others are ignored); any velocity plays, shaped and clamped to 0.02..1. */
    void noteOn (int note, float velocity) noexcept;
    /** Releases a key at once or after the delay of a short note or a fast repetition. */
    void noteOff (int note, float releaseVelocity) noexcept;
    /** Continuous sustain pedal 0..1 with half-pedalling. */
    void setSustainPedal (float value) noexcept;
    /** Holds the dampers of the keys that are down when pressed. */
    void setSostenutoPedal (bool on) noexcept;
    /** Releases everything and drops every damper at once, silently. */
    void allNotesOff() noexcept;

    /** The pedal target of a key's damper: 0 lifted, 1 on the strings. */
    double damperEngagementFor (int key) const noexcept;

    static double hammerSpeedFor (float velocity, double curve) noexcept;

    /** Renders n <= 256 samples. A section that came out non-finite is silent, and so is everything that
        was sounding: the engine goes on from rest. */
    Section renderSection (std::size_t n) noexcept;
    /** A stereo mix of the board and zone signals over the whole span, in sections. */
    void render (std::span<float> left, std::span<float> right) noexcept;
    /** Gain of the summed zones in the stand-alone mix. */
    float zoneDirectGain() const noexcept;

    const Activity* getActivity() const noexcept { return activity.get(); }
    const PianoKey& getKey (int note) const noexcept;
    const KeyState& getKeyState (int note) const noexcept;
    double getDamperEngagement (int note) const noexcept;
    int countSoundingKeys() const noexcept;
    const BoardData& getBoard() const noexcept { return boards[(std::size_t)model]; }
    const Soundboard& getSoundboard() const noexcept { return soundboard; }
    const SympatheticResonance& getSympathetic() const noexcept { return sympathetic; }
    const PianoAction& getAction() const noexcept { return action; }
    const PulseRings& getPulses() const noexcept { return pulses; }
    PianoAction& getAction() noexcept { return action; }
    float getPanLeft (int key) const noexcept { return panLeft[(std::size_t)key]; }
    float getPanRight (int key) const noexcept { return panRight[(std::size_t)key]; }
    float getRegisterGain (int key) const noexcept { return registerGain[(std::size_t)key]; }
    float getSustain() const noexcept { return sustain; }

private:
    /** Silences every sounding part; key and pedal bookkeeping stay. */
    void silence() noexcept;
    void updatePanning() noexcept;
    void publishActivity (std::size_t n) noexcept;
    /** Renders the sounding keys' strings into their sections and adds their longitudinal motions, eight keys
        at a time; returns how many keys sound, keysInSection[0..count) saying which. */
    std::size_t renderKeys (std::size_t n) noexcept;
    /** Adds a key's section to the direct sound with the given gains; returns the peak raised by its samples. */
    float addDirect (const float* section, std::size_t n, float left, float right, float peak) noexcept;
    void addToPorts (std::size_t key, const float* section, std::size_t n) noexcept;
    void renderBoard (std::size_t n, bool pulsesRead) noexcept;
    void holdActivity() noexcept;
    void updateSympatheticNotes() noexcept;
    void renderHighBand (std::size_t n) noexcept;
    void addNoiseBursts (std::size_t n) noexcept;
    void addActionNoise (std::size_t n, bool pulsesRead) noexcept;
    float random() noexcept;

    void finishRelease (std::size_t key, float releaseVelocity) noexcept;
    void moveDampers (std::size_t n) noexcept;
    void updateDampers() noexcept;
    void applyDamper (std::size_t key, double engagement) noexcept;
    bool isFree (std::size_t key) const noexcept;

    std::unique_ptr<Activity> activity;
    std::array<float, keyCount> keyPeak {};
    std::int32_t publishCountdown = 0;
    std::array<PianoKey, keyCount> keys;
    std::array<KeyState, keyCount> keyStates {};
    std::array<float, keyCount> panLeft {}, panRight {};
    std::array<nq::dsp::filters::OnePole, 2> directFilter;
    ModelKind model = ModelKind::SmallGrand;
    Voicing voicing;
    double velocityCurve = 1.0;
    float width = 0.7f;
    float micPosition = 0.5f;
    float outputGain = 0.4f;
    float sustain = 0.0f;
    bool sostenuto = false;
    bool unaCorda = false;
    double samplePeriod = 1.0 / 48000.0;
    float micDistance = 0.35f, warmth = 0.5f;

    std::vector<float> keySections; ///< maxSection samples for each key sounding in a section, in key order
    std::array<std::uint8_t, keyCount> keysInSection {};
    std::array<float, keyCount> sectionEnergy {}; ///< the strings' energy of keysInSection[slot] after the section
    std::size_t sectionSounding = 0;
    std::array<std::array<float, maxSection>, 4> zones {};
    std::array<float, maxSection> boardLeft {}, boardRight {}, directLeft {}, directRight {};
    std::array<float, 4> zoneGain {};
    std::array<std::array<float, 128>, keyCount> partialLevels {};
    std::array<float, keyCount> zoneLevel {};
    std::array<double, keyCount> damperEngagement {}, damperRate {};
    std::array<float, keyCount> damperScale {}, damperContactEnergy {};
    float boardGain = 1.0f;
    float bassDb = 0.0f, trebleDb = 0.0f;
    float dynamics = 1.0f;
    float actionNoise = 1.0f;
    std::array<float, keyCount> registerGain {};
    bool registerValid = false;
    static constexpr std::uint32_t initialRandomState = 2654435769u;
    std::uint32_t randomState = initialRandomState;

    std::array<BoardData, 3> boards;
    Soundboard soundboard;
    Soundboard::PortBuffers ports {}, lowPorts {}, portMotion {}, highMotion {}, sympatheticPorts {};
    SympatheticResonance sympathetic;
    std::array<float, Soundboard::portCount> highSplitLow {}, highSplitPrevious {};
    float highSplitCoefficient = 0.0f;
    std::array<float, 4> zoneNoise {};
    float zoneNoiseDecay = 0.0f, pedalSwell = 0.0f, pedalSwellDecay = 0.0f;
    std::array<float, keyCount> modalLevel {};
    std::array<float, keyCount> keyHighPassLow {}, keyHighPassSecond {};
    std::array<PortHighPassSteps, keyCount> keyHighPass {};

    struct CrossoverLowPass
    {
        dsp::filters::BiquadCoefficients<float> section;
        std::array<std::array<float, 2>, Soundboard::portCount> state {};
    };
    CrossoverLowPass crossover;
    std::int32_t activityHold = 0;
    float playedEnergy = 0.0f; ///< the sounding keys' energy after the last board block

    PulseRings pulses;
    PulseRings::SectionBuffers4 knockZones {};
    std::array<float, maxSection> frameInput {};
    float knockEnergy = 0.0f, knockEnergyDecay = 1.0f;
    nq::dsp::modal::ModalBank frameModes;
    float frameLevel = 0.0f, framePeak = 0.0f, inverseBoardGain = 1.0f;

    PianoAction action;
    std::array<float, maxSection> actionLeft {}, actionRight {};
    bool actionSounded = false;
};
} // namespace nq::piano
