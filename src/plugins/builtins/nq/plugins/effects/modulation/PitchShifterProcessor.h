#pragma once

#include "nq/plugins/InternalPlugin.h"

#include "nq/dsp/pitch/PitchShifter.h"

namespace nq::plugins
{

/** "NQ Pitch Shifter": transposes by up to two octaves either way, with cents and feedback that climbs in steps. */
class PitchShifterProcessor : public InternalPlugin
{
public:
    static Info info();
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    PitchShifterProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    ui::PanelDescription describePanel() override;

private:
    std::atomic<float>* semitones = nullptr;
    std::atomic<float>* cents = nullptr;
    std::atomic<float>* grain = nullptr;
    std::atomic<float>* feedback = nullptr;
    std::atomic<float>* mix = nullptr;

    dsp::pitch::PitchShifter shifter;

    bool prepared = false; // the shifter's delay line exists only after prepareToPlay
};

} // namespace nq::plugins
