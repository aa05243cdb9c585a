#pragma once

#include "nq/plugins/InternalPlugin.h"
#include "nq/plugins/instruments/SynthEngine.h"
#include "nq/plugins/instruments/SynthVoice.h"

#include <juce_dsp/juce_dsp.h>

namespace nq::plugins
{

/** "NQ Synth": the built-in 16-voice subtractive synthesizer on new instrument tracks.

    The framework's synthesiser does MIDI dispatch, voice allocation, stealing and the pedals;
    its internal lock is only taken by the audio callback and prepare/release, so it is never
    contended. A smoothed master gain follows the voices.
*/
class SubtractiveSynthProcessor : public InternalPlugin
{
public:
    static Info info();
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    SubtractiveSynthProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    ui::PanelDescription describePanel() override;

    static constexpr int numVoices = 16;

    /** Voices with a note assigned (sounding or releasing). */
    int countActiveVoices() const;

    const SynthVoice& getVoice (int index) const;

private:
    SynthParameters parameters;
    SynthEngine synth;
    juce::dsp::Gain<float> master;
    bool preparedBefore = false; // host threads: a later preparation does not ramp in again offline
};

} // namespace nq::plugins
