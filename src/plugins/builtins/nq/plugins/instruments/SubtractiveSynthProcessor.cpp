/*
 * Declares the synth's parameters and panel, and turns MIDI into audio a block at a time. The
 * constructor looks up the live value behind each parameter id and shares these with the voices,
 * so a knob move reaches them without further calls. prepareToPlay must run first to set the
 * sample rate; processBlock then lets the voices add into a cleared buffer and applies the master
 * gain.
 */
#include "nq/plugins/instruments/SubtractiveSynthProcessor.h"

#include "nq/plugins/effects/ParameterBuilders.h"

namespace nq::plugins
{

namespace
{
// The position in this list is the parameter's value, which waveformOf casts to the oscillator's
// Waveform, so the order must follow that enum. The layout's default of 1 is Saw.
juce::StringArray waveformNames()
{
    return { juce::translate ("Sine"), juce::translate ("Saw"), juce::translate ("Square"),
             juce::translate ("Triangle") };
}

std::unique_ptr<juce::RangedAudioParameter> timeParameter (const char* id, const juce::String& name, float defaultMs)
{
    return floatParameter (id, name, 1.0f, 5000.0f, 1.0f, 0.3f, defaultMs, "ms");
}

ui::Section sectionOf (const char* title, std::initializer_list<const char*> ids)
{
    ui::Section section;
    section.title = juce::translate (title);
    for (const auto* id : ids)
        section.controls.push_back (ui::knob (id));
    return section;
}
} // namespace

InternalPlugin::Info SubtractiveSynthProcessor::info()
{
    return { "NQ Synth", "Instrument", 0x4E510101, true, false, 1, false };
}

juce::AudioProcessorValueTreeState::ParameterLayout SubtractiveSynthProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // The constructor and describePanel refer to these ids by string, so a renamed id has to
    // change there too. The filter envelope amount counts octaves: at 2, a full envelope lifts a
    // 2000 Hz cutoff to 8000 Hz.
    layout.add (
        choiceParameter ("osc1Wave", juce::translate ("Osc 1 Wave"), waveformNames(), 1),
        choiceParameter ("osc2Wave", juce::translate ("Osc 2 Wave"), waveformNames(), 1),
        floatParameter ("osc2Detune", juce::translate ("Osc 2 Detune"), -100.0f, 100.0f, 1.0f, 1.0f, 7.0f, "ct"),
        floatParameter ("oscMix", juce::translate ("Osc Mix"), 0.0f, 1.0f, 0.01f, 1.0f, 0.5f, ""),
        floatParameter ("cutoff", juce::translate ("Cutoff"), 20.0f, 20000.0f, 1.0f, 0.3f, 2000.0f, "Hz"),
        floatParameter ("resonance", juce::translate ("Resonance"), 0.0f, 1.0f, 0.01f, 1.0f, 0.2f, ""),
        floatParameter ("filterEnvAmount", juce::translate ("Filter Env"), -4.0f, 4.0f, 0.01f, 1.0f, 2.0f, "oct"),
        timeParameter ("ampAttack", juce::translate ("Amp Attack"), 5.0f),
        timeParameter ("ampDecay", juce::translate ("Amp Decay"), 100.0f),
        floatParameter ("ampSustain", juce::translate ("Amp Sustain"), 0.0f, 1.0f, 0.01f, 1.0f, 0.8f, ""),
        timeParameter ("ampRelease", juce::translate ("Amp Release"), 200.0f),
        timeParameter ("filterAttack", juce::translate ("Filter Attack"), 5.0f),
        timeParameter ("filterDecay", juce::translate ("Filter Decay"), 300.0f),
        floatParameter ("filterSustain", juce::translate ("Filter Sustain"), 0.0f, 1.0f, 0.01f, 1.0f, 0.3f, ""),
        timeParameter ("filterRelease", juce::translate ("Filter Release"), 300.0f),
        floatParameter ("masterGain", juce::translate ("Master"), -36.0f, 6.0f, 0.1f, 1.0f, -9.0f, "dB"));
    return layout;
}

SubtractiveSynthProcessor::SubtractiveSynthProcessor() : InternalPlugin (info(), createLayout())
{
    // Filled by position, so the order must match the fields of SynthParameters; they share one
    // type, and the compiler would accept a swapped pair.
    parameters = { parameter ("osc1Wave"),        parameter ("osc2Wave"),      parameter ("osc2Detune"),
                   parameter ("oscMix"),          parameter ("cutoff"),        parameter ("resonance"),
                   parameter ("filterEnvAmount"), parameter ("ampAttack"),     parameter ("ampDecay"),
                   parameter ("ampSustain"),      parameter ("ampRelease"),    parameter ("filterAttack"),
                   parameter ("filterDecay"),     parameter ("filterSustain"), parameter ("filterRelease"),
                   parameter ("masterGain") };

    // The synthesiser takes ownership of the voices and the sound. Without a sound that applies to
    // the note, no voice would start.
    for (int i = 0; i < numVoices; ++i)
        synth.addVoice (new SynthVoice (parameters));
    synth.addSound (new SynthSound());
}

void SubtractiveSynthProcessor::prepareToPlay (double sampleRate, int)
{
    synth.setCurrentPlaybackSampleRate (sampleRate);
    master.setRampDurationSeconds (0.02);
    // The first playback ramps in; offline every later render starts at the set level.
    if (isNonRealtime() && preparedBefore)
    {
        const auto dB = parameters.masterGain->load();
        master.setGainLinear (dB > -100.0f ? juce::Decibels::decibelsToGain (dB, -1000.0f) : 0.0f);
    }
    // One channel and a block of one are enough, as the gain is drawn one sample at a time and
    // shared. prepare() also jumps to the target, so the offline branch has to set it first.
    master.prepare ({ sampleRate, 1, 1 });
    preparedBefore = true;
}

// Channel 0 stands for all channels; without a tail, stopNote resets the envelopes and frees the
// voices at once.
void SubtractiveSynthProcessor::releaseResources() { synth.allNotesOff (0, false); }

void SubtractiveSynthProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
    synth.renderNextBlock (buffer, midi, 0, buffer.getNumSamples());

    const auto dB = parameters.masterGain->load();
    master.setGainLinear (dB > -100.0f ? juce::Decibels::decibelsToGain (dB, -1000.0f) : 0.0f);

    const auto numChannels = buffer.getNumChannels();
    auto* const* channels = buffer.getArrayOfWritePointers();
    // Asked after the new target is set, since a changed target starts a ramp of 20 ms, which is
    // 960 samples at 48 kHz.
    if (!master.isSmoothing())
    {
        // a settled gain is the same factor on every sample
        if (const auto gain = master.getGainLinear(); gain != 1.0f)
            for (int ch = 0; ch < numChannels; ++ch)
                juce::FloatVectorOperations::multiply (channels[ch], gain, buffer.getNumSamples());
        return;
    }

    // one smoothed gain per sample, shared by all channels
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // Drawn once per sample, not per channel: each call moves the ramp on, and feeding in 1
        // returns the bare gain.
        const auto gain = master.processSample (1.0f);
        for (int ch = 0; ch < numChannels; ++ch)
            channels[ch][i] *= gain;
    }
}

int SubtractiveSynthProcessor::countActiveVoices() const
{
    auto count = 0;
    for (int i = 0; i < synth.getNumVoices(); ++i)
        if (synth.getVoice (i)->isVoiceActive())
            ++count;
    return count;
}

// The index must be from 0 to numVoices - 1, as the framework returns null for others. The cast
// holds because the constructor adds SynthVoice objects only.
const SynthVoice& SubtractiveSynthProcessor::getVoice (int index) const
{
    return *static_cast<const SynthVoice*> (synth.getVoice (index));
}

ui::PanelDescription SubtractiveSynthProcessor::describePanel()
{
    ui::PanelDescription description;
    description.title = info().name;
    // Together the sections place all 16 parameters of the layout; a new one needs an entry here
    // to get a knob.
    description.sections = { sectionOf ("Oscillators", { "osc1Wave", "osc2Wave", "osc2Detune", "oscMix" }),
                             sectionOf ("Filter", { "cutoff", "resonance", "filterEnvAmount" }),
                             sectionOf ("Filter envelope",
                                        { "filterAttack", "filterDecay", "filterSustain", "filterRelease" }),
                             sectionOf ("Amp envelope", { "ampAttack", "ampDecay", "ampSustain", "ampRelease" }),
                             sectionOf ("Output", { "masterGain" }) };
    return description;
}

} // namespace nq::plugins
