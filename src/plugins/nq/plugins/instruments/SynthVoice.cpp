/*
 * Renders one note by mixing two oscillators through a filter and adding the result to the shared
 * buffer. The sample rate must be set first, since that prepares the oscillators, filter and
 * envelopes. startNote sets the pitch and opens both envelopes, stopNote starts their release or
 * ends the note at once, and renderNextBlock frees the voice when the amplitude envelope has
 * finished. The wheel callbacks just store numbers, which rendering picks up at a later control
 * step.
 */
#include "SynthVoice.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace nq::plugins
{

namespace
{
// The float is cut to an integer, so 2.9 picks index 2; an index outside 0..3 becomes Saw instead
// of an invalid enum value.
dsp::generators::Waveform waveformOf (float value) noexcept
{
    const auto index = (int)value;
    return index >= 0 && index <= 3 ? (dsp::generators::Waveform)index : dsp::generators::Waveform::Saw;
}

// 1200 cents make an octave: 1200 gives 2, 0 gives 1 and -1200 gives 0.5.
double detuneRatio (float cents) noexcept
{
    return std::pow (2.0, (double)cents / 1200.0);
}
} // namespace

// Keeps a reference, so the parameters must outlive the voice, and their pointers must be set
// before the first note.
SynthVoice::SynthVoice (const SynthParameters& parameters) : params (parameters)
{
}

bool SynthVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<SynthSound*> (sound) != nullptr;
}

void SynthVoice::applyParameters() noexcept
{
    osc1.setWaveform (waveformOf (params.osc1Wave->load()));
    osc2.setWaveform (waveformOf (params.osc2Wave->load()));
    osc1.setFrequency (noteHz);
    osc2.setFrequency (noteHz * detuneRatio (params.osc2Detune->load()));

    ampEnvelope.setAttackMs (params.ampAttack->load());
    ampEnvelope.setDecayMs (params.ampDecay->load());
    ampEnvelope.setSustainLevel (params.ampSustain->load());
    ampEnvelope.setReleaseMs (params.ampRelease->load());
    filterEnvelope.setAttackMs (params.filterAttack->load());
    filterEnvelope.setDecayMs (params.filterDecay->load());
    filterEnvelope.setSustainLevel (params.filterSustain->load());
    filterEnvelope.setReleaseMs (params.filterRelease->load());
}

void SynthVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int currentPitchWheelPosition)
{
    // Note 69 gives 440 Hz and note 60 about 261.6 Hz. This must precede applyParameters, which
    // tunes both oscillators from noteHz.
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
    if (allowTailOff)
    {
        // The voice stays occupied during the release; renderNextBlock clears the note once the
        // amplitude envelope ends.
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
    // 8192 is the wheel's centre: 0 gives -2 semitones and the maximum, 16383, just under +2.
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

    // Written as a negation so that NaN is rejected along with zero and negative rates.
    if (!(newRate > 0.0))
        return;

    osc1.prepare (newRate);
    osc2.prepare (newRate);
    filter.prepare (newRate);
    ampEnvelope.prepare (newRate);
    filterEnvelope.prepare (newRate);
}

void SynthVoice::renderNextBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (!ampEnvelope.isActive())
        return;

    applyParameters();
    const auto mix = params.oscMix->load();
    const auto cutoffHz = params.cutoff->load();
    const auto amount = params.filterEnvAmount->load();
    const auto resonance = params.resonance->load();
    const auto rate = getSampleRate();
    const auto numChannels = buffer.getNumChannels();

    // One control step at a time: cutoff and pitch at its first sample, then the samples into a
    // small scratch that is added to every channel at once.
    std::array<float, controlInterval> scratch;

    // 100 samples run as 32, 32, 32 and 4. The scratch needs no clearing, as just its first
    // chunkLength entries are written and then added.
    for (int chunkStart = 0; chunkStart < numSamples; chunkStart += controlInterval)
    {
        const auto chunkLength = std::min (controlInterval, numSamples - chunkStart);

        for (int j = 0; j < chunkLength; ++j)
        {
            const auto x = osc1.nextSample() * (1.0f - mix) + osc2.nextSample() * mix;
            // the envelope moves every sample, but the cutoff follows it only once per control step
            const auto envelope = filterEnvelope.nextValue();

            if (j == 0)
            {
                // The amount counts octaves: with amount 2 and the envelope at 0.5, the cutoff
                // doubles.
                filter.setCutoff ((double)(cutoffHz * std::exp2 (amount * envelope)), resonance);
                vibratoPhase += controlInterval * vibratoHz / rate;
                // The phase counts cycles, so dropping the whole part keeps it in 0..1 without a
                // jump in the sine.
                vibratoPhase -= std::floor (vibratoPhase);
                // A full mod wheel swings the pitch half a semitone each way. Bend is added in
                // semitones before the power, so one ratio moves both oscillators and keeps their
                // detune.
                const auto ratio = std::pow (2.0, (0.5 * modDepth * std::sin (juce::MathConstants<double>::twoPi * vibratoPhase) + bendSemitones) / 12.0);
                osc1.setFrequency (ratio * noteHz);
                osc2.setFrequency (detuneRatio (params.osc2Detune->load()) * ratio * noteHz);
            }

            const auto y = filter.processSample (x);
            scratch[(size_t)j] = ampEnvelope.nextValue() * y * velocityGain;
        }

        // Adds instead of overwriting, because the synthesiser's voices share this buffer.
        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::add (buffer.getWritePointer (ch, startSample + chunkStart), scratch.data(), chunkLength);
    }

    if (!ampEnvelope.isActive())
        clearCurrentNote();
}

} // namespace nq::plugins
