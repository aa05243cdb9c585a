#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include "nq/dsp/envelopes/Adsr.h"
#include "nq/dsp/filters/StateVariableFilter.h"
#include "nq/dsp/generators/Oscillator.h"

#include <array>
#include <atomic>

namespace nq::plugins
{

/** The live plain values of the synthesizer's parameters, in layout order; voices only read them. */
struct SynthParameters
{
    std::atomic<float>* osc1Wave = nullptr;
    std::atomic<float>* osc2Wave = nullptr;
    std::atomic<float>* osc2Detune = nullptr;
    std::atomic<float>* oscMix = nullptr;
    std::atomic<float>* cutoff = nullptr;
    std::atomic<float>* resonance = nullptr;
    std::atomic<float>* filterEnvAmount = nullptr;
    std::atomic<float>* ampAttack = nullptr;
    std::atomic<float>* ampDecay = nullptr;
    std::atomic<float>* ampSustain = nullptr;
    std::atomic<float>* ampRelease = nullptr;
    std::atomic<float>* filterAttack = nullptr;
    std::atomic<float>* filterDecay = nullptr;
    std::atomic<float>* filterSustain = nullptr;
    std::atomic<float>* filterRelease = nullptr;
    std::atomic<float>* masterGain = nullptr;
};

/** The one sound of the synthesizer: every note on every channel. */
struct SynthSound : juce::SynthesiserSound
{
    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }
};

/** One voice: two oscillators into a resonant low-pass with its own envelope, an amplitude
    envelope and velocity; pitch bend of +-2 semitones and a 5.5 Hz mod-wheel vibrato.
    Cutoff and pitch are updated every 32 samples. Audio thread; allocates nothing.
*/
class SynthVoice : public juce::SynthesiserVoice
{
public:
    explicit SynthVoice (const SynthParameters& parameters);

    bool canPlaySound (juce::SynthesiserSound*) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*,
                    int currentPitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int newPitchWheelValue) override;
    void controllerMoved (int controllerNumber, int newControllerValue) override;
    void renderNextBlock (juce::AudioBuffer<float>&, int startSample, int numSamples) override;
    void setCurrentPlaybackSampleRate (double newRate) override;

    /** Reads waveforms, base frequencies and envelope settings from the live parameters. */
    void applyParameters() noexcept;

    // A block in pieces, so that the synthesiser can run several voices' filters at once:
    // beginBlock, then per control step renderSource, the filter over getSource() and
    // addFiltered, then endBlock. renderNextBlock is the same sequence for one voice.

    /** Reads the parameters for a block; false (and nothing to do) when the voice is silent. */
    bool beginBlock() noexcept;
    /** The next control step of `length` samples (at most controlInterval) up to the filter. */
    void renderSource (int length) noexcept;
    float* getSource() noexcept { return source.data(); }
    dsp::filters::StateVariableFilter& getFilter() noexcept { return filter; }
    /** The filtered step times the amplitude envelope and velocity, added to every channel. */
    void addFiltered (juce::AudioBuffer<float>&, int startSample, int length) noexcept;
    /** Frees the voice once its amplitude envelope has ended. */
    void endBlock() noexcept;

    double getNoteFrequency() const noexcept { return noteHz; }
    double getPitchBend() const noexcept { return bendSemitones; }
    double getModulationDepth() const noexcept { return modDepth; }

    static constexpr int controlInterval = 32;
    static constexpr double vibratoHz = 5.5;

private:
    /** detuneRatio of the cents, worked out again only when they change. */
    double detuneFor (float cents) noexcept;
    /** Sets the filter unless it already has this cutoff and resonance at the current rate. */
    void setFilter (float cutoffHz, float resonance) noexcept;

    const SynthParameters& params;
    dsp::generators::Oscillator osc1, osc2;
    dsp::filters::StateVariableFilter filter;
    dsp::envelopes::Adsr ampEnvelope, filterEnvelope;
    double noteHz = 440.0;
    float velocityGain = 1.0f;
    double bendSemitones = 0.0;
    double modDepth = 0.0;
    double vibratoPhase = 0.0;

    // read once per block
    float mix = 0.5f;
    float cutoffHz = 2000.0f;
    float envelopeAmount = 0.0f;
    float resonance = 0.0f;

    // the current control step
    std::array<float, controlInterval> source {};
    std::array<float, controlInterval> amplitude {};

    // What the last control step worked out, so that a held setting (a sustained note without
    // vibrato) costs no transcendental functions; each cache gives exactly the value it stands for.
    float detuneCents = 0.0f;
    double detune = 1.0;
    float filterCutoffHz = -1.0f; // none set at this rate yet
    float filterResonance = 0.0f;
    double bendForRatio = 0.0;
    double bendRatio = 1.0;
};

} // namespace nq::plugins
