#pragma once

#include "nq/wave/engine/ControlCurves.h"
#include "nq/wave/engine/EngineParts.h"
#include "nq/wave/engine/EngineSettings.h"
#include "nq/wave/engine/FilterBank.h"
#include "nq/wave/engine/FilterKernel.h"
#include "nq/wave/engine/OutputStage.h"
#include "nq/wave/engine/Wavetable.h"

#include "nq/dsp/delay/StereoDelay.h"
#include "nq/dsp/dynamics/DizoStage.h"
#include "nq/dsp/reverb/FdnReverb.h"

#include "nq/core/CrossfadingSwap.h"

#include <array>
#include <atomic>
#include <limits>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace nq::wave::engine
{
/** Ondrel's sound engine: eight voice slots, note bookkeeping, the filter bank and output stage handed over
    together from the message thread through the core's crossfading swap (fading through silence), and the
    chain after the voices. Audio thread: settings, notes, render.
    Message thread: prepare, submit, collectGarbage, destruction. Getters: any thread. */
class VoiceEngine
{
public:
    static constexpr int voiceSlots = 8;
    static constexpr int maxChunk = 32;

    enum EnvelopeStage : std::int32_t
    {
        Idle = 0,
        Attack,
        Decay,
        Release
    };

    struct Envelope
    {
        std::int32_t stage = Idle;
        float level = 0.0f;
    };

    struct EnvelopeRates
    {
        float attackStep = 0.0f, decayFactor = 0.0f, releaseFactor = 0.0f, sustain = 0.0f;
    };

    struct OscillatorState
    {
        std::array<std::uint32_t, 8> phases {};
        float position = 0.0f;
        float level = 0.0f;
        bool started = false;
        // The unison voices' pan gains for the pan, spread and count they were worked out for (count 0: none yet).
        float pannedAt = 0.0f, spreadAt = 0.0f;
        std::int32_t voicesAt = 0;
        bool stereoAt = false;
        std::array<float, 8> gainsLeft {}, gainsRight {};
        // The unison increments and table level change only with the pitch, detune, count or rate: worked
        // out again only then (the pitch is NaN until the first chunk).
        double midiAt = std::numeric_limits<double>::quiet_NaN();
        double rateAt = 0.0;
        float detuneAt = 0.0f;
        std::int32_t incrementsFor = 0, levelAt = 0;
        std::array<std::uint32_t, 8> increments {};
    };

    struct Voice
    {
        std::int32_t note = -1; // -1: free
        bool held = false;
        bool sustained = false;
        float velocity = 1.0f;
        float random = 0.0f;
        std::uint64_t age = 0;
        double pitch = 60.0;
        Envelope envelope1, envelope2;
        std::array<OscillatorState, 3> oscillators {};
        std::uint32_t subPhase = 0;
        std::uint32_t seed = 0x9E3779B9u;
        std::array<double, 2> lfoPhase {};
        std::array<float, 2> lfoHeld {};
        float cutoffOctaves = 0.0f, resonanceOffset = 0.0f, gain = 1.0f, driveGain = 1.0f;
        float subLevel = 0.0f, noiseLevel = 0.0f;
        std::array<float, 29> modulation {};
    };

    enum HandoverState : std::int32_t // in the order of the swap's passages
    {
        HandoverIdle = 0,
        FadingOut,
        FadingIn
    };

    VoiceEngine();
    ~VoiceEngine();

    void prepare (double sampleRate, std::unique_ptr<FilterBank> bank, std::unique_ptr<OutputStage> stage);
    void submit (std::unique_ptr<FilterBank> bank);
    void submit (std::unique_ptr<OutputStage> stage);
    void collectGarbage();

    void setSettings (const EngineSettings& s) noexcept;
    void noteOn (int note, float velocity) noexcept;
    void noteOff (int note) noexcept;
    void setSustainPedal (bool down) noexcept;
    void setPitchBend (float semitones) noexcept { pitchBend = semitones; }
    void setModWheel (float value) noexcept { modWheel = std::clamp (value, 0.0f, 1.0f); }
    void allNotesOff() noexcept;
    /** Fills both spans (the shorter length is rendered). */
    void render (std::span<float> left, std::span<float> right) noexcept;

    /** The bank and stage submitted last (playing, or about to once the fade is silent); the message thread's. */
    FilterBank* getActiveBank() const noexcept
    {
        const auto* p = parts.getPublished();
        return p != nullptr ? p->bank.get() : nullptr;
    }
    OutputStage* getActiveStage() const noexcept
    {
        const auto* p = parts.getPublished();
        return p != nullptr ? p->stage.get() : nullptr;
    }
    int getActiveVoiceCount() const noexcept { return activeVoiceCount.load(); }
    int getFaultCount() const noexcept { return faultCount.load(); }
    int getSwapCount() const noexcept { return swapCount.load(); }
    float getOtaActivity (int ota) const noexcept
    {
        return otaActivity[static_cast<std::size_t> (std::clamp (ota, 0, 4))].load();
    }
    float getModulatedValue (ModTarget target) const noexcept
    {
        return modulatedValues[static_cast<std::size_t> (std::clamp (index (target), 0, 28))].load();
    }
    float getDizoBoostDb() const noexcept { return dizo.getBoostDb(); }
    float getOutputPeak (int channel) const noexcept
    {
        return outputPeak[static_cast<std::size_t> (std::clamp (channel, 0, 1))].load();
    }

    /** Read access for tests and the editor's views; audio-thread state. */
    const Voice& getVoice (int slot) const noexcept
    {
        return voiceSlots_[static_cast<std::size_t> (std::clamp (slot, 0, 7))];
    }
    const EngineSettings& getSettings() const noexcept { return settings; }
    float getHandoverGain() const noexcept { return parts.getSilenceGain(); }
    int getHandoverState() const noexcept { return static_cast<int> (parts.getPassage()); }
    const std::array<double, 5>& getMixWeights() const noexcept { return mixWeights; }
    std::size_t getChorusLength() const noexcept { return chorusLeft.size(); }
    int getMonoStackSize() const noexcept { return monoStackSize; }
    float baseValue (ModTarget target) const noexcept;

    static EnvelopeRates ratesFor (const EnvelopeSettings& e, double sampleRate) noexcept;
    static float advance (Envelope& envelope, const EnvelopeRates& rates) noexcept;

private:
    friend struct VoiceEngineTestAccess; // lets a test count the replaced parts waiting to be collected

    /** Drops the bank (or, for false, the stage) still waiting; a part submitted beside it still waits. */
    void dropWaiting (bool bank);

    int chooseVoice (int note) const noexcept;
    void startVoice (std::size_t slot, int note, float velocity, bool retrigger) noexcept;
    void release (Voice& voice) noexcept;
    /** Starts a block's hand-over: takes the parts playing and counts the ones that changed. */
    void takeParts() noexcept;
    /** Advances an LFO's phase (and its random steps); its value is worked out only when wanted. */
    float lfoValue (Voice& voice, int lfo, double seconds, float rateHz, bool wanted) noexcept;
    /** One envelope over a chunk. A level that only decays, or releases without reaching its end, is known at
        every sample at once from the powers of its factor; anything else moves sample by sample. */
    static void envelopeChunk (Envelope& envelope, const EnvelopeRates& rates, const curves::EnvelopePowers& powers,
                               std::size_t length, float* out) noexcept;
    /** A voice's chunk runs in three steps: its sources, envelopes and bias currents; then the filters of all
        voices side by side; then the fault check and its share of the mix. */
    void prepareVoice (std::size_t slot, std::size_t length, std::span<const float> cutoffs,
                       std::span<const float> resonances) noexcept;
    void runFilters (std::size_t length) noexcept;
    void finishVoice (std::size_t slot, std::span<float> left, std::span<float> right) noexcept;
    void renderEffects (std::span<float> left, std::span<float> right) noexcept;
    void crossfadeFilterType() noexcept;
    void masterSection (std::span<float> left, std::span<float> right, float target, float peaks[2]) noexcept;
    float nextBipolar (std::uint32_t& state) noexcept;

    double sampleRate = 48000.0;
    EngineSettings settings;
    std::span<const Wavetable> wavetables;
    std::array<Voice, voiceSlots> voiceSlots_ {};

    struct VoiceChunk
    {
        std::array<float, maxChunk> inputLeft, inputRight, cutoffBias, resonanceBias, outputLeft, outputRight,
            amplitude;
        bool stereo = false;
    };
    std::array<VoiceChunk, voiceSlots> voiceChunks {};
    std::array<EnvelopeRates, 2> envelopeRates {}; // of the current settings, worked out once per render call
    std::array<curves::EnvelopePowers, 2> envelopePowers {};
    FilterLanes filterLanes;
    core::CrossfadingSwap<EngineParts> parts;
    FilterBank* filterBank = nullptr; // audio thread: the bank playing
    OutputStage* outputStage = nullptr; // audio thread: the stage playing
    float smoothedCutoff = 2000.0f, smoothedResonance = 0.2f;
    float masterGain = 0.0f;
    float smoothingCoefficient = 0.0f;
    float pitchBend = 0.0f;
    float modWheel = 0.0f;
    bool sustainPedal = false;
    std::uint64_t noteCounter = 0;
    std::uint32_t randomState = 0x12345678u;
    double lastNote = 60.0;
    std::array<std::int32_t, 16> monoStack {};
    std::int32_t monoStackSize = 0;
    std::vector<float> chorusLeft, chorusRight;
    std::size_t chorusWrite = 0;
    double chorusPhase = 0.0;
    dsp::dynamics::DizoStage dizo;
    std::array<double, 5> mixWeights { 0, 0, 0, 0, 1 };
    std::array<double, 5> mixStep {};
    std::int32_t mixType = Lp24;
    std::int32_t mixStepsLeft = 0;
    dsp::delay::StereoDelay delay;
    dsp::reverb::FdnReverb reverb;
    float reverbSizeApplied = -1.0f, reverbDampingApplied = -1.0f;
    bool delayResting = true, reverbResting = true; // skipped at a wet mix of 0; cleared as the mix rises
    std::atomic<int> activeVoiceCount { 0 };
    std::atomic<int> faultCount { 0 };
    std::atomic<int> swapCount { 0 };
    std::array<std::atomic<float>, 2> outputPeak {};
    std::array<std::atomic<float>, 5> otaActivity {};
    std::array<float, 5> otaActivityPeak {};
    std::array<std::atomic<float>, 29> modulatedValues {};
    std::array<float, 29> modulatedScratch {}; // the last rendered voice's modulation amounts
    // Every target's value with no modulation, and the voice targets that follow from them, once per block.
    std::array<float, 29> plainValues {};
    float plainCutoffTarget = 0.0f, plainGainTarget = 1.0f, plainDriveTarget = 1.0f;
    // The modulation slots that add something (in slot order) and whether any reads each LFO, once per block.
    struct ActiveSlot
    {
        std::int32_t target = 0, source = 0;
        float amount = 0.0f;
    };
    std::array<ActiveSlot, 16> activeSlots {};
    std::int32_t activeSlotCount = 0;
    std::array<bool, 2> lfoRead {};
    bool modulatedReady = false;
};
} // namespace nq::wave::engine
