/*
 * Turns one note into audio in control steps of at most 32 samples. startNote sets the pitch and
 * starts both envelopes; each block then runs beginBlock, renderSource, the filter, addFiltered
 * and endBlock, in that order. The source and amplitude arrays carry a step from one call to the
 * next. The amplitude envelope alone decides when a released voice has fallen silent, and endBlock
 * then gives up the note.
 */
#include "nq/plugins/instruments/SynthVoice.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace nq::plugins
{

namespace
{
dsp::generators::Waveform waveformOf (float value) noexcept
{
    const auto index = (int)value;
    return index >= 0 && index <= 3 ? (dsp::generators::Waveform)index : dsp::generators::Waveform::Saw;
}

// 1200 cents make an octave: 7 cents give about 1.00405, which puts 440 Hz at about 441.8 Hz.
double detuneRatio (float cents) noexcept { return std::pow (2.0, (double)cents / 1200.0); }
} // namespace

SynthVoice::SynthVoice (const SynthParameters& parameters) : params (parameters) {}

bool SynthVoice::canPlaySound (juce::SynthesiserSound* sound) { return dynamic_cast<SynthSound*> (sound) != nullptr; }

// Runs at note start and again in each sounding block, so knob moves reach held notes. The pitch
// set here has no bend or vibrato yet; renderSource puts those in.
void SynthVoice::applyParameters() noexcept
{
    osc1.setWaveform (waveformOf (params.osc1Wave->load()));
    osc2.setWaveform (waveformOf (params.osc2Wave->load()));
    osc1.setFrequency (noteHz);
    osc2.setFrequency (noteHz * detuneFor (params.osc2Detune->load()));

    ampEnvelope.setAttackMs (params.ampAttack->load());
    ampEnvelope.setDecayMs (params.ampDecay->load());
    ampEnvelope.setSustainLevel (params.ampSustain->load());
    ampEnvelope.setReleaseMs (params.ampRelease->load());
    filterEnvelope.setAttackMs (params.filterAttack->load());
    filterEnvelope.setDecayMs (params.filterDecay->load());
    filterEnvelope.setSustainLevel (params.filterSustain->load());
    filterEnvelope.setReleaseMs (params.filterRelease->load());
}

double SynthVoice::detuneFor (float cents) noexcept
{
    if (cents != detuneCents)
    {
        detuneCents = cents;
        detune = detuneRatio (cents);
    }
    return detune;
}

void SynthVoice::setFilter (float cutoffHz, float resonance) noexcept
{
    if (cutoffHz == filterCutoffHz && resonance == filterResonance)
        return;
    filterCutoffHz = cutoffHz;
    filterResonance = resonance;
    filter.setCutoff ((double)cutoffHz, resonance);
}

void SynthVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int currentPitchWheelPosition)
{
    // Equal temperament from note 69 at 440 Hz: note 81 gives 880 Hz, note 60 about 261.6 Hz.
    noteHz = 440.0 * std::pow (2.0, (midiNoteNumber - 69) / 12.0);
    velocityGain = velocity;
    pitchWheelMoved (currentPitchWheelPosition);
    applyParameters();
    osc1.reset();
    osc2.reset();
    filter.reset();
    ampEnvelope.noteOn();
    filterEnvelope.noteOn();
}

void SynthVoice::stopNote (float, bool allowTailOff)
{
    // With a tail the voice keeps its note until endBlock finds the amplitude envelope finished.
    // Without one the note has to be cleared here, as the framework requires.
    if (allowTailOff)
    {
        ampEnvelope.noteOff();
        filterEnvelope.noteOff();
        return;
    }

    ampEnvelope.reset();
    filterEnvelope.reset();
    clearCurrentNote();
}

void SynthVoice::pitchWheelMoved (int newPitchWheelValue)
{
    // The wheel runs from 0 to 16383 with its centre at 8192: 0 gives -2 semitones and 12288 gives
    // +1.
    bendSemitones = (newPitchWheelValue - 8192) / 8192.0 * 2.0;
}

void SynthVoice::controllerMoved (int controllerNumber, int newControllerValue)
{
    if (controllerNumber == 1)
        modDepth = newControllerValue / 127.0;
}

void SynthVoice::setCurrentPlaybackSampleRate (double newRate)
{
    juce::SynthesiserVoice::setCurrentPlaybackSampleRate (newRate);

    if (!(newRate > 0.0))
        return;

    osc1.prepare (newRate);
    osc2.prepare (newRate);
    filter.prepare (newRate);
    // No real cutoff is negative, so this makes the next setFilter work out the filter for the new
    // rate even if the knobs stand still.
    filterCutoffHz = -1.0f;
    ampEnvelope.prepare (newRate);
    filterEnvelope.prepare (newRate);
}

bool SynthVoice::beginBlock() noexcept
{
    if (!ampEnvelope.isActive())
        return false;
    applyParameters();
    mix = params.oscMix->load();
    cutoffHz = params.cutoff->load();
    envelopeAmount = params.filterEnvAmount->load();
    resonance = params.resonance->load();
    return true;
}

// Needs a length of at least 1, as the first sample is rendered apart and n - 1 would wrap round
// at 0.
void SynthVoice::renderSource (int length) noexcept
{
    // Cutoff and pitch change after the step's first sample.
    const auto n = (size_t)length;
    std::array<float, controlInterval> second, filterEnv;
    osc1.process (std::span (source.data(), 1));
    osc2.process (std::span (second.data(), 1));
    // the envelope moves every sample, but the cutoff follows it only once per control step
    filterEnvelope.process (std::span (filterEnv.data(), n));
    // Half an envelope at an amount of 2 octaves doubles the cutoff: 2000 Hz becomes 4000 Hz.
    setFilter (cutoffHz * std::exp2 (envelopeAmount * filterEnv[0]), resonance);

    vibratoPhase += controlInterval * vibratoHz / getSampleRate();
    vibratoPhase -= std::floor (vibratoPhase);
    double ratio = 0.0;
    // With the wheel fully up, the other branch swings the pitch half a semitone either way around
    // the bend.
    if (modDepth == 0.0)
    {
        // 0 * sin(...) + bend is the bend itself
        if (bendSemitones != bendForRatio)
        {
            bendForRatio = bendSemitones;
            bendRatio = std::pow (2.0, bendSemitones / 12.0);
        }
        ratio = bendRatio;
    }
    else
        ratio = std::pow (
            2.0,
            (0.5 * modDepth * std::sin (juce::MathConstants<double>::twoPi * vibratoPhase) + bendSemitones) / 12.0);
    osc1.setFrequency (ratio * noteHz);
    osc2.setFrequency (detuneFor (params.osc2Detune->load()) * ratio * noteHz);

    osc1.process (std::span (source.data() + 1, n - 1));
    osc2.process (std::span (second.data() + 1, n - 1));
    // Kept for addFiltered, so that the filter runs before level and velocity are applied.
    ampEnvelope.process (std::span (amplitude.data(), n));
    for (size_t j = 0; j < n; ++j)
        source[j] = source[j] * (1.0f - mix) + second[j] * mix;
}

void SynthVoice::addFiltered (juce::AudioBuffer<float>& buffer, int startSample, int length) noexcept
{
    for (size_t j = 0; j < (size_t)length; ++j)
        source[j] = amplitude[j] * source[j] * velocityGain;
    // Added rather than copied, since the voices share the buffer; each channel gets the same mono
    // signal.
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        juce::FloatVectorOperations::add (buffer.getWritePointer (ch, startSample), source.data(), length);
}

void SynthVoice::endBlock() noexcept
{
    if (!ampEnvelope.isActive())
        clearCurrentNote();
}

// SynthEngine does not call this for a SynthVoice but runs the same steps for several at once, so
// a change to the sequence belongs in both.
void SynthVoice::renderNextBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (!beginBlock())
        return;
    for (int chunkStart = 0; chunkStart < numSamples; chunkStart += controlInterval)
    {
        const auto length = std::min (controlInterval, numSamples - chunkStart);
        renderSource (length);
        filter.process (std::span (source.data(), (size_t)length));
        addFiltered (buffer, startSample + chunkStart, length);
    }
    endBlock();
}

} // namespace nq::plugins
