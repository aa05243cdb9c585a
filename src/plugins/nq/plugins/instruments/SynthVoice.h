#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <nq/dsp/envelopes/Adsr.h>
#include <nq/dsp/filters/StateVariableFilter.h>
#include <nq/dsp/generators/Oscillator.h>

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
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int currentPitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int newPitchWheelValue) override;
    void controllerMoved (int controllerNumber, int newControllerValue) override;
    void renderNextBlock (juce::AudioBuffer<float>&, int startSample, int numSamples) override;
    void setCurrentPlaybackSampleRate (double newRate) override;

    /** Reads waveforms, base frequencies and envelope settings from the live parameters. */
    void applyParameters() noexcept;

    double getNoteFrequency() const noexcept { return noteHz; }
    double getPitchBend() const noexcept { return bendSemitones; }
    double getModulationDepth() const noexcept { return modDepth; }

    static constexpr int controlInterval = 32;
    static constexpr double vibratoHz = 5.5;

private:
    const SynthParameters& params;
    dsp::generators::Oscillator osc1, osc2;
    dsp::filters::StateVariableFilter filter;
    dsp::envelopes::Adsr ampEnvelope, filterEnvelope;
    double noteHz = 440.0;
    float velocityGain = 1.0f;
    double bendSemitones = 0.0;
    double modDepth = 0.0;
    double vibratoPhase = 0.0;
};

} // namespace nq::plugins
